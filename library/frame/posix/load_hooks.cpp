// Load and unload hooks of libtalvo.so: the same steps as process attach and detach on Windows.
