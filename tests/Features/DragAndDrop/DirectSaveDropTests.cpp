#include "Features/DragAndDrop/ViewModels/DirectSaveDrop.h"

#include "Domain/Support/Localization.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A source that writes, when asked for its answer, where the drop told it to.
class ScriptedSource : public DirectSaveSource {
public:
    std::optional<QByteArray> name;
    bool reachable = true;
    std::function<void(const QString& offeredPath)> write;
    QByteArray reply;
    QByteArray fallback;
    QByteArray offered;

    std::optional<QByteArray> suggestedName() override { return name; }
    bool offer(const QByteArray& fileURI) override
    {
        offered = fileURI;
        return reachable;
    }
    void requestAnswer(Reply answer) override
    {
        if (write)
            write(QUrl::fromEncoded(offered).toLocalFile());
        answer(reply);
    }
    void requestFallbackData(Reply answer) override { answer(fallback); }
};

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(DirectSaveDrop, TheSourcesItemArrivesUnderAFreeNameOrNothingIsLeft)
{
    const auto writes = [](const QByteArray& bytes) {
        return [bytes](const QString& path) { TestSupport::writeFile(path, bytes); };
    };
    const QString generic = L10n::text("drop.data.file_name");
    struct Case {
        const char* name;
        std::optional<QByteArray> suggested;
        std::function<void(const QString&)> write;
        QByteArray reply;
        QByteArray fallback;
        bool reachable;
        QStringList arrived; // beside "photo.png", which is there before each drop
        bool staged; // the hidden folder stays because the source may still be writing
    };
    const QList<Case> cases = {
        {"saved under its own name", "notes.txt", writes("new"), "S", {}, true, {"notes.txt"},
         false},
        {"numbered when the name is taken", "photo.png", writes("new"), "S", {}, true,
         {"photo 2.png"}, false},
        {"a path cannot lead out", "../../escape.txt", writes("new"), "S", {}, true,
         {"escape.txt"}, false},
        {"no name given", std::nullopt, writes("new"), "S", {}, true, {generic}, false},
        {"an archive manager writes beside the name", "Archive",
         [](const QString& path) {
             const QString folder = QFileInfo(path).path();
             TestSupport::writeFile(folder + "/a.txt", "new");
             TestSupport::writeFile(folder + "/Sub/b.txt", "new");
         },
         "S", {}, true, {"Sub", "a.txt"}, false},
        {"the data instead", "data.bin", {}, "F", "new", true, {"data.bin"}, false},
        {"neither file nor data", "data.bin", {}, "F", {}, true, {}, false},
        {"an error discards what was begun", "half.iso", writes("half"), "E", {}, true, {},
         false},
        {"a source that has gone", "notes.txt", {}, "S", {}, false, {}, false},
        {"no answer and nothing written", "notes.txt", {}, {}, {}, true, {}, false},
        {"no answer while writing", "big.iso", writes("part"), {}, {}, true, {}, true},
    };
    for (const Case& c : cases) {
        auto dir = TestSupport::makeScratchDir();
        const QString folder = dir->filePath("drop");
        TestSupport::writeFile(folder + "/photo.png", "old");
        auto shared = std::make_shared<ScriptedSource>();
        ScriptedSource& source = *shared;
        source.name = c.suggested;
        source.write = c.write;
        source.reply = c.reply;
        source.fallback = c.fallback;
        source.reachable = c.reachable;
        std::optional<DirectSaveDrop::Outcome> outcome;
        DirectSaveDrop::receive(shared, QUrl::fromLocalFile(folder),
                                [&](const DirectSaveDrop::Outcome& done) { outcome = done; });
        ASSERT_TRUE(outcome.has_value()) << c.name;
        const DirectSaveDrop::Outcome result = *outcome;

        QStringList arrived = entries(folder);
        arrived.removeOne("photo.png");
        const qsizetype staged = arrived.removeIf(
            [](const QString& name) { return name.startsWith(".tessaplume-drop-"); });
        EXPECT_EQ(arrived, c.arrived) << c.name;
        EXPECT_EQ(staged, c.staged ? 1 : 0) << c.name;
        EXPECT_EQ(std::holds_alternative<QList<QUrl>>(result), !c.arrived.isEmpty()) << c.name;
        if (const auto* failure = std::get_if<QString>(&result)) {
            EXPECT_FALSE(failure->isEmpty()) << c.name;
        }
        for (const QString& name : c.arrived) {
            if (QFileInfo(folder + "/" + name).isFile()) {
                EXPECT_EQ(contents(folder + "/" + name), "new")
                    << c.name << " " << name.toStdString();
            }
        }
        EXPECT_EQ(contents(folder + "/photo.png"), "old") << c.name;
        EXPECT_EQ(entries(dir->path()), QStringList{"drop"}) << c.name;
        // The source was told a file inside the drop folder's hidden staging folder.
        if (!source.offered.isEmpty()) {
            const QString offered = QUrl::fromEncoded(source.offered).toLocalFile();
            EXPECT_TRUE(offered.startsWith(folder + "/.tessaplume-drop-")) << c.name;
        }
    }
}
