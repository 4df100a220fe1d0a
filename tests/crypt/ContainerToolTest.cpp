/*
 * Runs the container tool as a separate process and decodes what it writes with the in-process
 * reader, so the command line and the file format are checked together. Inputs go to a temporary
 * folder, each option set makes one container, and DecryptContainerFile must return the original
 * picture and description. Later steps compare two runs on equal input and expect bad settings to
 * fail. The input files must be written before the tool runs.
 */
#include "tests/support/TestBytes.h"
#include "crypt/ContainerFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The stream closes when the function returns, so the bytes are flushed before the tool opens
    // the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int RunTool(const std::string& arguments)
{
    // The inner quotes keep a tool path with spaces as one word; callers must quote their own
    // paths.
    const std::string command = std::string("\"") + VL_CONTAINER_TOOL + "\" " + arguments + " 2>/dev/null";
    return std::system(command.c_str());
}

} // namespace

// The tool makes photo containers and page templates of every body type
// and mode that the reader decodes, and refuses settings that make none.
TEST(ContainerTool, MakesFilesTheReaderDecodes)
{
    std::random_device rd;
    const fs::path folder = fs::temp_directory_path() / ("vl_container_tool_" + std::to_string(rd()));
    fs::create_directories(folder);
    // 3000 bytes are seven 384-byte pieces and 312 more, so the body ends in a partial piece.
    const std::vector<uint8_t> picture = testbytes::Pattern(3000, 1);
    const std::string description = "<PictureDescription Name=\"Lake\"/>";
    WriteFile(folder / "pic.jpg", picture);
    WriteFile(folder / "desc.xml", testbytes::Bytes(description));

    struct Case { const char* options; };
    const Case cases[] = {
        {"--type 1 --block 16 --key-length 16 --mode 0"}, {"--type 1 --block 24 --key-length 32 --mode 1"},
        {"--type 1 --block 32 --key-length 24 --mode 2"}, {"--type 2 --mode 1"},
        {"--type 3 --mode 2"}, {"--type 4 --block 7 --mode 1"},
        {"--type 5 --key 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const fs::path out = folder / ("photo" + std::to_string(index++) + ".vlw");
        ASSERT_EQ(RunTool(std::string(c.options) + " --text \"" + (folder / "desc.xml").string() + "\" \"" +
                          (folder / "pic.jpg").string() + "\" \"" + out.string() + "\""),
                  0)
            << c.options;
        int32_t length = 0;
        char* text = nullptr;
        std::unique_ptr<uint8_t[]> payload(DecryptContainerFile(out.string().c_str(), &length, &text, true));
        // Takes ownership before the assertions, which may return early.
        std::unique_ptr<char[]> textOwner(text);
        ASSERT_NE(payload, nullptr) << c.options;
        // Building the vector from length checks the size as well as the bytes.
        EXPECT_EQ(std::vector<uint8_t>(payload.get(), payload.get() + length), picture) << c.options;
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), description);
    }

    // The same input makes the same file.
    const fs::path a = folder / "a.vlh", b = folder / "b.vlh";
    // No key is passed, so a default that varied between runs would show up here.
    ASSERT_EQ(RunTool("\"" + (folder / "desc.xml").string() + "\" \"" + a.string() + "\""), 0);
    ASSERT_EQ(RunTool("\"" + (folder / "desc.xml").string() + "\" \"" + b.string() + "\""), 0);
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fa), {}), std::string(std::istreambuf_iterator<char>(fb), {}));

    EXPECT_NE(RunTool("--type 1 --block 20 \"" + (folder / "pic.jpg").string() + "\" \"" +
                      (folder / "bad.vlw").string() + "\""),
              0);
    // A refused run must not leave an output file behind.
    EXPECT_FALSE(fs::exists(folder / "bad.vlw"));
    EXPECT_NE(RunTool("--type 6 x y"), 0);

    std::error_code ec;
    fs::remove_all(folder, ec);
}
