#include "app/Startup.h"

int main(int argc, char **argv)
{
    return tramel::app::run(argc, argv);
}
