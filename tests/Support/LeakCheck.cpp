// The leak checker's suppressions for every test program and fuzz target, in one place. Only
// blocks that a third-party library keeps for the whole program are suppressed, each by the
// name of its library, so no frame of the game's own code can match:
// - libdbus keeps its connection data until exit (SDL opens it for the screen saver when a
//   display is there, as under xvfb-run);
// - libvorbis (through libsndfile 1.2.0) keeps its state when an Ogg file fails to open.
// The software OpenGL driver needs none: the game keeps it loaded once a window has loaded it
// (Platform::Gpu::KeepGlDriverLoaded), so what it holds stays reachable through it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libvorbis.so\n";
}
