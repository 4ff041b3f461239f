#include "cli/clitool.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    // A reader of the output that went away (a pipe into `head`) must not end the run in the
    // middle of a write to the unit: the run goes on, and its status says output was lost.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The last resort: the commands catch what they throw; nothing ever leaves main.
    try {
        QCoreApplication app(argc, argv);
        // Before the tool is made: the version needs no folder, no settings and no Log.txt.
        if (QCoreApplication::arguments().mid(1) == QStringList{QStringLiteral("--version")}) {
            std::printf("tavix-cli %s\n", TAVIX_VERSION);
            return std::fflush(stdout) == 0 ? CliTool::Success : CliTool::UnitFailed;
        }
        CliTool tool(QCoreApplication::applicationDirPath());
        return tool.run(QCoreApplication::arguments().mid(1));
    } catch (const std::exception &error) {
        try {
            CliTool::printLine(stderr, QStringLiteral("tavix-cli: ") + CliTool::reasonOf(error));
        } catch (...) {
            // Not even the reason could be said (memory): the status tells.
        }
    } catch (...) {
        try {
            CliTool::printLine(stderr,
                               QStringLiteral("tavix-cli: Работа прервана неизвестной ошибкой"));
        } catch (...) {
        }
    }
    return CliTool::UnitFailed;
}
