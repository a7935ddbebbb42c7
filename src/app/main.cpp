#include "app/TamblorProgram.h"

int main(int argc, char** argv) { return TamblorProgram::run(argc, argv); }
