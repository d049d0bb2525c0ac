// The leak checker's suppressions for this suite: libdbus keeps its connection data for the
// whole program (SDL opens it for the screen saver and never can free it).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
