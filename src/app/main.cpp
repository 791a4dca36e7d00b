// Placeholder entry point until the real start-up code lands.
#include <cstdio>

int main()
{
    std::puts("dragstrip");
    return 0;
}
