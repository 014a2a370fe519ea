/*
 * Entry point: hands all control to run, then exits with status 0.
 */
#include "gtk/app.hpp"

int main() {
    quillmere::run();
    return 0;
}
