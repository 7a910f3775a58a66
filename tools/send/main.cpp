// tirn-send: the transfer from a terminal or a script, over the same engine and texts as the window.
#include <string>
#include <vector>

#include "app/texts/i18n.h"
#include "app/texts/language.h"
#include "app/texts/trace_file.h"
#include "tools/send/console.h"
#include "tools/send/file_watch.h"
#include "tools/send/sender.h"

namespace tirn::send {

std::atomic<int> gInterruptStatus{0};
std::atomic<SerialLine*> gLine{nullptr};
std::atomic<FileWatch*> gWatch{nullptr};

namespace {

void onInterrupt(int exitStatus) noexcept {
    gInterruptStatus = exitStatus;
    if (SerialLine* line = gLine.load()) line->stop();
    if (FileWatch* watch = gWatch.load()) watch->interrupt();
}

int run(std::vector<std::string> args) {
    // Russian on a terminal with no Cyrillic would be question marks: English reads there.
    const std::string language = i18n::languageShown(i18n::userLanguage(), console::shows);
    i18n::systemMessagesIn(language);
    const i18n::Catalogue catalogue(language);
    Options options;
    if (const auto done = readArguments(std::move(args), options, catalogue)) return *done;
    Link link(options, catalogue);
    // Before anything is opened or sent: a trace that cannot be written is a mistake of the command line.
    OpenTrace trace;
    if (options.trace) {
        const TraceGuard guard{options.file, {link.devicePath()}};
        trace = openTrace(*options.trace, guard, "tirn-send " TIRN_VERSION, catalogue, [](const std::string& line) {
            console::print(stderr, "tirn-send: " + line + "\n");  // i18n: keep
        });
        if (!trace.file) {
            console::print(stderr, "tirn-send: " + trace.refusal + "\n");  // i18n: keep
            return kUsage;
        }
        link.traceTo(trace.writer.get());
    }
    console::catchInterrupts(onInterrupt);
    return options.watch ? watchFile(options, link, catalogue) : sendFile(options, link, catalogue);
}

}  // namespace
}  // namespace tirn::send

int main(int argc, char** argv) {
    const tirn::send::console::Session session;
    return tirn::send::run(tirn::send::console::arguments(argc, argv));
}
