// The leak checker's suppressions for this suite: libdbus keeps its connection data
// for the whole program (SDL opens it for the screen saver when a display is there, as under
// xvfb-run), and it can never be freed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
