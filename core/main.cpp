// The program's entry point.
#include "core/command_loop.h"

int main(int argc, char** argv) { return tolvane_main(argc, argv); }
