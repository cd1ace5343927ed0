#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end; it
// also becomes the registry store's folder while it lives.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ottum-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
        const char* previous = std::getenv("OTTUM_REGISTRY_DIR");
        m_previous = previous ? previous : "";
        m_hadPrevious = previous != nullptr;
        ::setenv("OTTUM_REGISTRY_DIR", m_path.c_str(), 1);
    }
    ~TempFolder()
    {
        if (m_hadPrevious)
            ::setenv("OTTUM_REGISTRY_DIR", m_previous.c_str(), 1);
        else
            ::unsetenv("OTTUM_REGISTRY_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

} // namespace test
