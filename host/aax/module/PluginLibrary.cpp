// The plug-in library's own object. Everything it holds comes from the static libraries: the link keeps
// the entry points, the description and the host extension by name (host/aax/module.cmake).
