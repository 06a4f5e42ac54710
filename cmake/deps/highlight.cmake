# KSyntaxHighlighting (KF5, on Qt5Core): the code highlighter of rendered notes.
find_package(Qt5Core REQUIRED)
find_package(KF5SyntaxHighlighting REQUIRED)
kestro_link_targets(KF5::SyntaxHighlighting Qt5::Core)
