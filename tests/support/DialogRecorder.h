#pragma once
// A dialog service that keeps every message box as "title|text" and is the program's service while it
// lives.

#include <string>
#include <vector>

#include "engine/os/DialogService.h"

namespace test {

struct DialogRecorder : os::DialogService {
    DialogRecorder() { os::setDialogService(this); }
    ~DialogRecorder() override { os::setDialogService(nullptr); }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;
    void showMessage(const std::string& title, const std::string& text, bool) override
    {
        shown.push_back(title + "|" + text);
    }
    std::vector<std::string> shown;
};

} // namespace test
