# The web mode's HTTP server (cpp-httplib), opened when `serve` starts.
kestro_add_module(serve
  SOURCES src/serve/serve.cpp src/serve/serve_connections.cpp src/serve/serve_entry.cpp
  PKG cpp-httplib)
