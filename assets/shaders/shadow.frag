#version 330 core
// Depth only; the colour is never written.

void main()
{
}
