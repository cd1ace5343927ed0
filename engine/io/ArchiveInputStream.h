#pragma once
// A seekable stream over one archive entry. Read from start to close, the entry is checked against its
// digest; after any seek it is read unchecked (decoders that seek cannot be verified).

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/io/ArchiveFormat.h"
#include "engine/io/InputStream.h"
#include "engine/io/Md5.h"

namespace engine {

class ArchiveLoader;
struct ArchiveTocEntry;

class ArchiveInputStream : public SeekableInputStream, public Object {
public:
    ArchiveInputStream(ArchiveLoader* loader, const ArchiveTocEntry& entry);
    // Closes without throwing: a failed check is only logged here.
    ~ArchiveInputStream() override;

    int32_t read(void* buffer, int32_t count) override;
    // Reads the rest of the entry and checks the digest once; throws "Invalid Archive" when it differs
    // (the stream then stays open until released). Later calls only return true.
    bool close() override;
    bool seek(int32_t offset, int32_t origin) override;
    int64_t tell() override;

private:
    void verifyRemainder();

    Ref<ArchiveLoader> m_loader;
    int64_t m_start;
    int64_t m_end;
    int64_t m_position;
    Md5Context m_digest;
    unsigned char m_expected[kArchiveDigestSize];
    bool m_verify = true;
};

} // namespace engine
