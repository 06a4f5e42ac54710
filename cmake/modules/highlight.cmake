# The syntax highlighter (KSyntaxHighlighting, KF5 on Qt5Core), opened on
# the first code block that names a language.
find_package(Qt5Core REQUIRED)
find_package(KF5SyntaxHighlighting REQUIRED)
kestro_add_module(highlight
  SOURCES src/highlight/highlight.cpp
  LIBS KF5::SyntaxHighlighting Qt5::Core)
