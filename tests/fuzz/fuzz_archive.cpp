// Opens arbitrary bytes as a packed archive and reads, seeks and closes every entry. Each input is tried
// as it is and once more with its table digest recomputed, so that mutations reach the entry records and
// the entry streams instead of stopping at the table's digest.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzApp.h"
#include "engine/core/Exception.h"
#include "engine/core/Ref.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/DigestConstants.h"
#include "engine/io/Md5.h"
#include "engine/io/MemoryInputStream.h"

namespace {

void readArchive(const std::string& bytes)
{
    engine::Ref<engine::ArchiveLoader> loader = new engine::ArchiveLoader;
    try {
        loader->openStream(new engine::MemoryInputStream(bytes));
    } catch (const engine::Exception&) {
        return;
    }
    char buffer[300];
    int round = 0;
    for (const engine::ArchiveTocEntry* entry : loader->toc()->entries()) {
        try {
            engine::Ref<engine::SeekableInputStream> stream = loader->getInputStream(entry->name);
            ++fuzz::reached();
            const int32_t piece = 1 + (round * 37) % 299;
            while (stream->read(buffer, piece) > 0) {
                if (++round % 5 == 0 && stream->tell() > 3)
                    stream->seek(-3, engine::SeekableInputStream::Current);
                if (round > 100000)
                    break;
            }
            stream->seek(round % 7 - 3, round % 3);
            stream->read(buffer, 16);
            stream->close();
            stream->close();
        } catch (const engine::Exception&) {
        }
    }
}

std::string resealed(std::string bytes)
{
    if (bytes.size() < 12)
        return bytes;
    const uint32_t tocOffset = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8
        | static_cast<uint8_t>(bytes[10]) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(bytes[11])) << 24;
    if (tocOffset > bytes.size() || bytes.size() - tocOffset < 20)
        return bytes;
    engine::Md5Context context;
    engine::md5Init(context, engine::kArchiveSeed);
    engine::md5Update(context, bytes.data() + tocOffset + 20, bytes.size() - tocOffset - 20);
    engine::md5Final(context);
    bytes.replace(tocOffset + 4, 16, reinterpret_cast<const char*>(context.digest), 16);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readArchive(bytes);
    readArchive(resealed(bytes));
    return 0;
}
