// The stream commands: a rule over bytes, made afresh for each input, from FILEs or standard
// input into -o, standard output or one file each in -d; --copy of a whole image or archive to
// a file of another kind converts it instead.
#include "commandline/CommandDoor.h"
#include "commandline/CommandKinds.h"
#include "commandline/CommandOptions.h"
#include "commandline/Commands.h"
#include "commandline/ImageConversion.h"
#include "io/SaveBatch.h"

namespace {

const QString kNotWritten = QStringLiteral("Not written, because an input failed");

// Converts one input into the output, with a rule of its own, as if it were alone; false
// when the input could not be read or converted.
bool convertInto(CommandDoor& door, const QString& input, OutputSink& sink) {
    const CommandRequest& request = door.request();
    Q_ASSERT(request.command->rule); // every stream command names its rule
    const auto rule = request.command->rule(request);
    QByteArray scratch;
    auto take = [&](QByteArray& block) {
        return sink.write(rule->convert(block, scratch)) && rule->failure().isEmpty();
    };
    QByteArray nothing;
    if (!take(nothing))
        return true; // the output failed; it says so when it finishes
    if (!door.failIf(door.stream(input, take)))
        return false;
    if (rule->failure().isEmpty())
        sink.write(rule->finish(scratch));
    if (!rule->failure().isEmpty()) {
        door.fail({CommandDoor::shownPath(input), rule->failure()});
        return false;
    }
    // Said, and the input still done: what the rule wrote is whole.
    for (const QString& warning : rule->warnings())
        door.warn(input, warning);
    return true;
}

// All inputs into one output. A file is written only when every input was read and converted
// whole; after a failure the rest are still read, each failure said, into nothing. A stream
// has taken what came before.
void joined(CommandDoor& door) {
    const QString& output = door.request().output;
    if (!door.failIf(door.mayWrite(output)))
        return;
    auto sink = door.outputTo(output);
    std::optional<std::optional<FileRefusal>> dropped;
    for (const QString& input : door.inputs()) {
        if (!convertInto(door, input, *sink) && sink->canDrop()) {
            dropped = sink->drop();
            sink = OutputSink::discarding();
        }
    }
    if (dropped)
        return door.fail(dropped->value_or(FileRefusal{output, kNotWritten}));
    door.failIf(sink->finish());
}

// Each input into a file of its own in the folder. Every file is whole beside its target
// first; one sync makes them last, then they replace their targets.
void eachToFolder(CommandDoor& door) {
    const CommandRequest& request = door.request();
    SaveBatch batch;
    for (qsizetype i = 0; i < request.files.size(); ++i) {
        const QString& input = request.files[i];
        const QString output = door.outputInFolder(input, request.command->suffix);
        if (!door.failIf(door.mayWrite(output)) || !door.failIf(door.freeToLand(i, output)))
            continue;
        // A file that cannot be converted leaves no output, or the old one as it was.
        const auto sink = door.outputTo(output, &batch);
        if (convertInto(door, input, *sink) && door.failIf(sink->finish()))
            door.landed(i, output);
    }
    for (const FileRefusal& refusal : batch.commitAll())
        door.fail(refusal);
}

void run(CommandDoor& door) {
    // A whole image or archive to a file of another kind is converted, not copied.
    if (door.request().command->convertsImages && convertedWhole(door))
        return;
    if (door.request().directory.isEmpty())
        joined(door);
    else
        eachToFolder(door);
}

} // namespace

const CommandKind commandKinds::stream{
    .synopsis = QStringLiteral(" [-o OUT | -d DIR] [FILE ...]"),
    .run = run,
};
