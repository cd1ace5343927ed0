#pragma once
// Message boxes. Shown with SDL's message box when a display shows them to someone; without one (no
// display, the dummy driver) the text is logged instead. Tests install their own service.

#include <string>

namespace engine::os {

class DialogService {
public:
    virtual ~DialogService() = default;
    // Title and text are Windows-1252; returns when the box is closed.
    virtual void showMessage(const std::string& title, const std::string& text, bool isError) = 0;
};

DialogService& dialogService();
// Null puts the default service back. The caller keeps ownership.
void setDialogService(DialogService* service);

} // namespace engine::os
