/*
 * Parses the command line, then runs the app or returns the parser's exit code.
 */
#include "app/App.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
    const hush::app::ParseResult parsed = hush::app::ParseCommandLine(argc, argv);
    if (!parsed.Options) return parsed.ExitCode;
    return hush::app::RunApp(*parsed.Options);
}
