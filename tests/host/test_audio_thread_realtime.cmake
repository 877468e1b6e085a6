# The project's own objects reach malloc, the mutexes and the file entries through counting wrappers, so
# the program can tell whether a render call used any of them.
target_link_options(${program} PRIVATE
  -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=free
  -Wl,--wrap=pthread_mutex_lock,--wrap=pthread_mutex_trylock
  -Wl,--wrap=fopen,--wrap=fwrite,--wrap=write)
