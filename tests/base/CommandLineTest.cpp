// How the start-up reads its command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/CommandLine.h"
#include "base/FileHelpers.h"
#include "tests/support/TestFiles.h"

// Each row of a table sends one command-line text through ClassifyCommandLine and checks both
// results: the kind returned and the text left in the caller's CString. The container file is
// really written first, because a .vlw path counts as a container when the file is there, while
// the same kind of path without a file is a normal start.
TEST(CommandLine, ClassifiesEachKindOfStart)
{
    CTempFolder folder;
    const std::string container = folder.Path() + "\\Received Photo.VLW";
    WriteTextFile(container, "not checked here");
    const std::string missing = folder.Path() + "\\gone.vlw";

    struct Case {
        std::string text;
        CommandLineKind kind;
        std::string left;  // the text after quotes are trimmed
    } cases[] = {
        {"", kCmdNormal, ""},
        {"\"\"", kCmdNormal, ""},
        {"\"" + container + "\"", kCmdContainer, container},
        {container, kCmdContainer, container},
        {missing, kCmdNormal, missing},
        {"/BACKGROUND", kCmdBackground, "/BACKGROUND"},
        {"/background", kCmdBackground, "/background"},
        {"/Register", kCmdRegister, "/Register"},
        {"/unregister", kCmdUnregister, "/unregister"},
        {"E:\\", kCmdDrive, "E:\\"},
        {"\"F:\\\"", kCmdDrive, "F:\\"},
        {"/background now", kCmdDrive, "/background now"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, since the call trims the quotes in place.
        CString text(c.text.c_str());
        EXPECT_EQ(c.kind, ClassifyCommandLine(text)) << c.text;
        EXPECT_STREQ(c.left.c_str(), text) << c.text;
    }
}
