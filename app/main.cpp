// app/main.cpp: the lumarti8 executable.
#include "shell/program_entry.h"

int main(int argc, char** argv)
{
    return program_main(argc, argv);
}
