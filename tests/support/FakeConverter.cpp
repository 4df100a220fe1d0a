// Stands in for the video converters the photo view runs, which are not on
// the test machine. Built once under each converter's name; it acts by the
// name it was started as, on the same command lines:
//   mencoder.exe "<source>" -o "<flv>" ...   copies the source to the flv
//   flvmdi.exe "<flv>" /x                     leaves the file as it is
//   ffmpeg.exe -i "<flv>" -y ... "<jpg>"      writes the first bytes of the
//                                             flv as the frame (nobody
//                                             reads the picture here)
//   ffmpeg.exe ... -f mpeg -y file:<clip>     (the video editor's MPEG
//                                             clip) writes bytes that are
//                                             no clip there
// With VL_CONVERTER_HANG set it never ends, as a converter stuck on a
// broken file does; with VL_CONVERTER_FAIL set it ends with exit code 1
// after its writing, as a converter that fails half-way does.
#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

bool CopyBytes(const char* from, const char* to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() || in.eof();
}

}  // namespace

int main(int argc, char** argv)
{
    if (::GetEnvironmentVariableA("VL_CONVERTER_HANG", nullptr, 0) > 0)
        ::Sleep(INFINITE);
    char self[MAX_PATH] = {0};
    ::GetModuleFileNameA(nullptr, self, sizeof(self));
    std::string name = self;
    name = name.substr(name.find_last_of("\\/") + 1);
    for (char& c : name)
        c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    if (name == "mencoder.exe") {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "-o") == 0)
                return CopyBytes(argv[1], argv[i + 1]) ? 0 : 1;
        return 2;
    }
    const int failed = ::GetEnvironmentVariableA("VL_CONVERTER_FAIL", nullptr, 0) > 0 ? 1 : 0;
    if (name == "ffmpeg.exe" && argc >= 5 && std::strcmp(argv[argc - 4], "-f") == 0 &&
        std::strcmp(argv[argc - 3], "mpeg") == 0) {
        const char* clip = argv[argc - 1];
        if (std::strncmp(clip, "file:", 5) == 0)
            clip += 5;
        std::ofstream out(clip, std::ios::binary);
        out << "no MPEG clip";
        return out.good() ? failed : 1;
    }
    if (name == "ffmpeg.exe") {
        if (argc < 4)
            return 2;
        std::ifstream in(argv[2], std::ios::binary);
        char head[16] = {0};
        in.read(head, sizeof(head));
        std::ofstream out(argv[argc - 1], std::ios::binary);
        out.write(head, in.gcount());
        return out.good() ? 0 : 1;
    }
    return 0;
}
