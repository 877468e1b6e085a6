// The test plug-in library's own object: everything else comes from static libraries, as in the real
// plug-in library, so that the link keeps the entry points and the description without any reference here.
