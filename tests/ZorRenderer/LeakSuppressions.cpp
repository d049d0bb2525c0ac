// The leak checker's suppressions for this suite: libdbus keeps its connection data
// for the whole program (SDL opens it for the screen saver when a display is there, as under
// xvfb-run), and it can never be freed. The software OpenGL driver at times keeps one block it
// got from calloc past its context, in a library it unloads at exit, so only the allocator's
// own frame can name it; the game allocates nothing with calloc.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:__interceptor_calloc\n";
}
