/*
 * Collects the files below a folder and writes them as one archive. collectFiles produces the
 * sorted list and refuses names that the format cannot hold or that would clash, and writeArchive
 * relies on those checks when it stores name lengths. The archive is a header, the files' bytes
 * end to end, then a table with an entry for each file; it is put together in memory and reaches
 * its final path by a rename.
 */
#include "ArchivePacker.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "engine/io/ArchiveFormat.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/DigestConstants.h"
#include "engine/io/Md5.h"

namespace tvapack {

namespace fs = std::filesystem;

namespace {

void putU16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void putU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

bool readWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Keeps the first kArchiveDigestSize bytes of the digest. Both the single files and the table of
// entries are hashed this way, from the same seed.
std::string digestOf(const void* data, size_t size)
{
    engine::Md5Context context;
    engine::md5Init(context, engine::kArchiveSeed);
    engine::md5Update(context, data, size);
    engine::md5Final(context);
    return std::string(reinterpret_cast<const char*>(context.digest), engine::kArchiveDigestSize);
}

} // namespace

bool collectFiles(
    const std::string& dir, const std::string& exclude, std::vector<PackedFile>& files, std::string& error)
{
    std::error_code code;
    if (!fs::is_directory(dir, code)) {
        error = "not a folder: " + dir;
        return false;
    }
    // Both sides are compared in canonical form so that different spellings of one path match; the
    // weak form also accepts a path that does not exist yet.
    const fs::path excluded = exclude.empty() ? fs::path() : fs::weakly_canonical(exclude, code);
    files.clear();
    fs::recursive_directory_iterator it(dir, code);
    if (code) {
        error = "cannot read folder " + dir + ": " + code.message();
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(code)) {
        if (code) {
            error = "cannot read folder " + dir + ": " + code.message();
            return false;
        }
        if (!it->is_regular_file(code))
            continue;
        if (!excluded.empty() && fs::weakly_canonical(it->path(), code) == excluded)
            continue;
        files.push_back({ fs::relative(it->path(), dir, code).generic_string(), it->path().string() });
    }
    if (files.empty()) {
        error = "no files below " + dir;
        return false;
    }
    // Folders are read in no set order; sorting makes the same files give the same archive.
    std::sort(
        files.begin(), files.end(), [](const PackedFile& a, const PackedFile& b) { return a.name < b.name; });

    std::map<std::string, std::string> byLowerName;
    for (const PackedFile& file : files) {
        if (file.name.size() + 1 > engine::kArchiveMaxNameLength) {
            error = "name too long for the archive format (at most "
                + std::to_string(engine::kArchiveMaxNameLength - 1) + " bytes): " + file.name;
            return false;
        }
        if (file.name.find('\\') != std::string::npos) {
            error = "name holds a backslash, which the game reads as a slash: " + file.name;
            return false;
        }
        // Keyed by the lowered name, with the real spelling kept for the message: Ui/A.png and
        // ui/a.png land on one key.
        auto [it2, inserted] = byLowerName.emplace(engine::toLowerAscii(file.name), file.name);
        if (!inserted) {
            error = "names differ only in case: " + it2->second + " and " + file.name;
            return false;
        }
    }
    return true;
}

bool writeArchive(const std::vector<PackedFile>& files, const std::string& outPath, std::string& error)
{
    std::string data;
    std::string entries;
    putU32(entries, static_cast<uint32_t>(files.size()));
    // Offsets count from the start of the archive, so the first is the header's size. The header
    // written below takes 4 + 2 + 2 + 4 = 12 bytes, and kArchiveHeaderSize has to agree with it.
    uint64_t offset = engine::kArchiveHeaderSize;
    for (const PackedFile& file : files) {
        std::string bytes;
        if (!readWhole(file.diskPath, bytes)) {
            error = "cannot read " + file.diskPath;
            return false;
        }
        // The sum is 64 bits wide and does not wrap here, so the casts below lose nothing.
        if (offset + bytes.size() > UINT32_MAX) {
            error = "the archive would exceed 4 GiB at " + file.name;
            return false;
        }
        putU32(entries, static_cast<uint32_t>(offset));
        putU32(entries, static_cast<uint32_t>(bytes.size()));
        entries += digestOf(bytes.data(), bytes.size());
        putU16(entries, static_cast<uint16_t>(file.name.size() + 1));
        entries += file.name;
        entries += '\0';
        offset += bytes.size();
        data += bytes;
    }
    if (offset > INT32_MAX) {
        error = "the archive would exceed 2 GiB, more than the reader can seek";
        return false;
    }

    std::string archive;
    putU32(archive, engine::kArchiveMagic);
    putU16(archive, engine::kArchiveMajorVersion);
    putU16(archive, engine::kArchiveMinorVersion);
    // By now offset is where the last file ends, which is where the table's version fields begin.
    putU32(archive, static_cast<uint32_t>(offset));
    archive += data;
    putU16(archive, engine::kArchiveTocMajorVersion);
    putU16(archive, engine::kArchiveTocMinorVersion);
    // The digest covers the file count and all entries, but not the version fields before it.
    archive += digestOf(entries.data(), entries.size());
    archive += entries;

    // Written beside the target and then renamed, so a failed write leaves an existing archive as
    // it was. The inner block closes the stream, and so flushes it, before the rename.
    const std::string temporary = outPath + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
        if (!out) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code code;
    fs::rename(temporary, outPath, code);
    if (code) {
        error = "cannot write " + outPath + ": " + code.message();
        return false;
    }
    return true;
}

} // namespace tvapack
