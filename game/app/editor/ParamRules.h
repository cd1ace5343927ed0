#pragma once
// What each value the editor's dialog edits may hold: a count, an id or a direction in the range the level
// reader keeps, a range of counts or of seconds, a colour, a level's file name or title, or free text. A value its field cannot
// take is refused with the reason the dialog shows, so that nothing the object cannot keep reaches it.

#include <string>

namespace game {

class ParamRules {
public:
    // The fields of the editor's names dialog: the file a level is saved under (none yet is allowed) and
    // the title the level shows.
    static constexpr const char* kFileNameField = "File name";
    static constexpr const char* kLevelNameField = "Level name";

    // Empty when the field takes the value, which is then written in the field's own form ("  3" becomes
    // "3"); otherwise why the field cannot take it. A name without a rule takes any text.
    static std::string check(const std::string& name, std::string& value);
};

} // namespace game
