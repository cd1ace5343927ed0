// tvapack: the packer of the game's archive.
//   tvapack DIR OUT.tva      pack every file below DIR
//   tvapack --list FILE      print every entry: size, offset and name
//   tvapack --verify FILE    check the header, the table and every entry's digest with the engine's reader

#include <cstdio>
#include <string>
#include <vector>

#include "ArchivePacker.h"
#include "engine/platform/HeadlessApp.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/InputStream.h"
#include "tools/media/ToolUsage.h"

namespace {

// Works on its own copy, cutting newlines and spaces from the end only: "bad header \n" becomes
// "bad header", and a text of nothing else becomes empty. The callers add their own newline.
std::string withoutNewline(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

const char* const kUsage = "usage: tvapack DIR OUT.tva | tvapack --list FILE | tvapack --verify FILE\n";

int usage(bool asked = false)
{
    return media::printUsage(kUsage, asked);
}

// Reports a failed open itself and returns null, so callers need only turn null into exit code 1.
// Exceptions other than the engine's pass through.
engine::Ref<engine::ArchiveLoader> openArchive(const std::string& path)
{
    engine::Ref<engine::ArchiveLoader> loader = new engine::ArchiveLoader;
    try {
        loader->openReader(path);
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "tvapack: %s: %s\n", path.c_str(), withoutNewline(e.what()).c_str());
        return nullptr;
    }
    return loader;
}

int list(const std::string& path)
{
    engine::Ref<engine::ArchiveLoader> loader = openArchive(path);
    if (!loader)
        return 1;
    for (const engine::ArchiveTocEntry* entry : loader->toc()->entries())
        std::printf("%10u %10u %s\n", entry->size, entry->offset, entry->name.c_str());
    return 0;
}

// Stops at the first entry that throws, so the closing count is printed only when the loop got
// through the whole table.
int verify(const std::string& path)
{
    engine::Ref<engine::ArchiveLoader> loader = openArchive(path);
    if (!loader)
        return 1;
    // One 65536-byte buffer serves all entries; a 150000-byte entry needs at least three reads.
    std::vector<char> buffer(1 << 16);
    size_t count = 0;
    for (const engine::ArchiveTocEntry* entry : loader->toc()->entries()) {
        try {
            engine::Ref<engine::SeekableInputStream> stream = loader->getInputStream(entry->name);
            // The bytes are dropped: reading until nothing is left takes the reader through the
            // whole entry.
            while (stream->read(buffer.data(), static_cast<int32_t>(buffer.size())) > 0) { }
            stream->close();
        } catch (const engine::Exception& e) {
            std::fprintf(stderr, "tvapack: %s: %s: %s\n", path.c_str(), entry->name.c_str(),
                withoutNewline(e.what()).c_str());
            return 1;
        }
        ++count;
    }
    std::printf("%s: %zu entries verified\n", path.c_str(), count);
    return 0;
}

int pack(const std::string& dir, const std::string& out)
{
    std::vector<tvapack::PackedFile> files;
    std::string error;
    // The output path is also the exclude argument, for an archive that lies inside the packed
    // folder. If collecting fails, writeArchive is not called.
    if (!tvapack::collectFiles(dir, out, files, error) || !tvapack::writeArchive(files, out, error)) {
        std::fprintf(stderr, "tvapack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the count check, which would treat a lone help flag (argc 2) as wrong usage.
    if (media::helpAsked(argc, argv))
        return usage(true);
    if (argc != 3)
        return usage();
    engine::HeadlessApp app;
    const std::string first = argv[1];
    if (first == "--list")
        return list(argv[2]);
    if (first == "--verify")
        return verify(argv[2]);
    // Keeps a mistyped option such as "--lst" from being packed as a folder; a folder named "-x"
    // must be given as "./-x".
    if (!first.empty() && first[0] == '-')
        return usage();
    return pack(first, argv[2]);
}
