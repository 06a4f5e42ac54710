# The plugin host: the JavaScript engine (JavaScriptCore, GLib API), the HTTP
# client of fetchStatus, tar+gzip archives; and the HTTP server library that
# the web mode and the fetchStatus tests use.
kestro_link_pkg(JSC javascriptcoregtk-4.1)
kestro_link_pkg(CURL libcurl)
kestro_link_pkg(ARCHIVE libarchive)
kestro_link_pkg(HTTPLIB cpp-httplib)
