#pragma once
// Message boxes. The text is always logged, and shown in SDL's message box when a display shows it to
// someone (not without a display, nor under the dummy driver). Tests install their own service.

#include <string>

namespace os {

class DialogService {
public:
    virtual ~DialogService() = default;
    // Title and text are Windows-1252; returns when the box is closed.
    virtual void showMessage(const std::string& title, const std::string& text, bool isError) = 0;
    // An OK/Cancel question; true only for OK. Without a display nobody can answer: logged, false.
    virtual bool askOkCancel(const std::string& title, const std::string& text);
    // A Yes/No question; true only for Yes. Without a display: logged, false.
    virtual bool askYesNo(const std::string& title, const std::string& text);
};

DialogService& dialogService();
// Null puts the default service back. The caller keeps ownership.
void setDialogService(DialogService* service);

} // namespace os
