// The game's entry point; everything else lives in the dragstrip_core library.
#include "app/Game.h"

int main(int argc, char** argv)
{
    return RunGame(argc, argv);
}
