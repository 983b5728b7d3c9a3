// The launcher's message must name exactly the links and files that the full program would hand
// over for the same arguments, or decline so that the full program reads them itself.
#include "Platform/LaunchMessage.h"
#include "Platform/HandOverClient.h"
#include "Platform/SingleInstance.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The links the running instance reads from a message.
QList<QUrl> readMessage(const LaunchMessage& message)
{
    const QByteArray text(message.data(), qsizetype(message.size()));
    EXPECT_TRUE(text.startsWith(HandOverClient::header));
    EXPECT_TRUE(text.endsWith("\n\n"));
    const SingleInstance::Message read = SingleInstance::readMessage(text);
    EXPECT_EQ(read.state, SingleInstance::Message::State::complete);
    // Every line it sent is read as a link.
    EXPECT_EQ(read.urls.size(), text.count('\n') - 2) << text.constData();
    return read.urls;
}

// Builds the message for the arguments; whether it was built, and when it was, that it matches
// what the full program would send.
bool buildsLikeTheProgram(const std::vector<std::string>& arguments, const char* workingDirectory)
{
    std::vector<const char*> argv { "vantle" };
    QStringList qtArguments;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
        qtArguments << QString::fromUtf8(argument.c_str());
    }
    auto message = std::make_unique<LaunchMessage>();
    if (!message->build(int(argv.size()), argv.data(), workingDirectory))
        return false;
    const QList<QUrl> expected
        = SingleInstance::urlsFromArguments(qtArguments, QString::fromUtf8(workingDirectory));
    const QList<QUrl> read = readMessage(*message);
    EXPECT_EQ(read, expected) << QByteArray(message->data(), qsizetype(message->size())).constData();
    // The same files, not only equal links.
    for (qsizetype i = 0; i < std::min(read.size(), expected.size()); ++i)
        EXPECT_EQ(read[i].toLocalFile(), expected[i].toLocalFile());
    return true;
}

TEST(LaunchMessageTest, ReadsArgumentsAsTheFullProgramOrDeclines)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool built;
    };
    const Row rows[] = {
        { "no arguments", {}, true },
        { "links", { "vantle://grab/area?then=copy", "VANTLE://OCR/TABLE", "vantle:grab/area" }, true },
        { "link with escapes and fragment", { "vantle://open/file?path=%2Fa%20b.png#x" }, true },
        { "options and empty skipped", { "--option", "", "-x", "vantle://settings" }, true },
        { "relative paths", { "a.png", "./shots//b.png", "../up.png", "x/../../y.png" }, true },
        { "absolute path with odd characters", { "/abs/b c#1?%!$&'()*+,;=:@[]{}^|\"<>`\\.png" }, true },
        { "Vietnamese file name", { "/ảnh/Ảnh chụp màn hình.png" }, true },
        // Noncharacters are valid in names; QUrl alone writes U+7FFFF as other bytes and leaves
        // U+FDD0 escaped when it reads.
        { "noncharacters in file names", { "/a\xF1\xBF\xBF\xBF.png", "b\xEF\xB7\x90", "/c\xF4\x8F\xBF\xBF" },
            true },
        { "escape-like file name", { "/x%41%zz%.png" }, true },
        { "drive-like letter", { "C:x.png" }, true },
        { "root", { "/", "/." }, true },
        { "above the root", { "/../a.png" }, false },
        { "resource-like path", { ":icons/a.png" }, false },
        { "control character", { "/a\tb.png" }, false },
        { "invalid UTF-8", { "/a\xff.png" }, false },
        { "link with a space", { "vantle://grab area" }, false },
        { "link with a broken escape", { "vantle://grab/%zz" }, false },
        { "link with an odd host", { "vantle://gr_ab/" }, false },
        { "link with a port", { "http://example.com:80/" }, false },
        // A strict reader refuses a host label of 64 letters (the program then takes it as a path).
        { "host label of 63 letters", { "vantle://" + std::string(63, 'a') + "/x" }, true },
        { "host label of 64 letters", { "LE://" + std::string(64, 'L') }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(buildsLikeTheProgram(row.arguments, "/work/dir"), row.built);
    }
    SCOPED_TRACE("relative path from an unusable folder");
    EXPECT_FALSE(buildsLikeTheProgram({ "a.png" }, ""));
    EXPECT_TRUE(buildsLikeTheProgram({ "/a.png" }, ""));
}

TEST(LaunchMessageTest, TooManyArgumentsGoToTheFullProgram)
{
    const std::vector<std::string> many(LaunchMessage::capacity / 16, std::string(20, 'a'));
    EXPECT_FALSE(buildsLikeTheProgram(many, "/w"));
}

// Random arguments over the characters that matter to links and paths: whatever the launcher
// builds, the full program would have sent the same.
TEST(LaunchMessageTest, RandomArgumentsAgreeWithTheFullProgram)
{
    const std::vector<std::string> pieces { "vantle:", "//", "/", ".", "..", "a", "Z", "-", "_", "~", "%",
        "%2F", "%4", "#", "?", "=", "&", ":", "@", "[", "]", " ", "é", "+", "!", "http", "1", "\\", "'",
        "*" };
    QRandomGenerator random(14);
    int built = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string argument;
        const int count = int(random.bounded(1, 9));
        for (int i = 0; i < count; ++i)
            argument += pieces[random.bounded(int(pieces.size()))];
        SCOPED_TRACE(argument);
        built += buildsLikeTheProgram({ argument }, "/w/d") ? 1 : 0;
        if (HasFailure())
            return;
    }
    // Most arguments are plain enough to be read here.
    EXPECT_GT(built, 1500);
}

} // namespace
