#pragma once
// One node of the registry's tree, what an open key reads and writes: its name, typed values (32-bit
// numbers and texts) in creation order and subkeys by case-folded name, so that names ignore case, keep the
// case they were created with and list sorted. The store holds the tree and the registry file is its text.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"

namespace os {

enum class RegistryValueType { None, Number, Text };

struct RegistryNode;
using RegistryNodeRef = std::shared_ptr<RegistryNode>;

struct RegistryNode {
    struct Value {
        std::string name;
        RegistryValueType type = RegistryValueType::None;
        uint32_t number = 0;
        std::string text;
    };

    std::string name;
    int depth = 0;
    bool deleted = false;
    std::weak_ptr<RegistryNode> parent;
    std::map<std::string, RegistryNodeRef> children; // by folded name: the sorted order of enumeration
    std::vector<Value> values;

    Value* findValue(const std::string& folded)
    {
        for (Value& value : values) {
            if (fold(value.name) == folded)
                return &value;
        }
        return nullptr;
    }

    // The child of that name, created when missing.
    static RegistryNodeRef child(const RegistryNodeRef& key, const std::string& name)
    {
        RegistryNodeRef& slot = key->children[fold(name)];
        if (!slot) {
            slot = std::make_shared<RegistryNode>();
            slot->name = name;
            slot->depth = key->depth + 1;
            slot->parent = key;
        }
        return slot;
    }

    // The names from the root down to this key.
    std::vector<std::string> path() const
    {
        std::vector<std::string> names;
        for (const RegistryNode* key = this; key; key = key->parent.lock().get()) {
            if (key->depth > 0)
                names.push_back(key->name);
        }
        return {names.rbegin(), names.rend()};
    }

    // Makes mine hold what fresh holds, keeping the keys that both have (callers hold them open); the
    // keys that fresh lacks are gone.
    static void adopt(const RegistryNodeRef& mine, const RegistryNodeRef& fresh)
    {
        mine->values = std::move(fresh->values);
        for (auto it = mine->children.begin(); it != mine->children.end();) {
            if (fresh->children.count(it->first) == 0) {
                it->second->markDeleted();
                it = mine->children.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [folded, child] : fresh->children) {
            RegistryNodeRef& slot = mine->children[folded];
            if (slot) {
                adopt(slot, child);
            } else {
                slot = child;
                slot->parent = mine;
            }
        }
    }

    void markDeleted()
    {
        deleted = true;
        for (auto& [folded, child] : children)
            child->markDeleted();
    }

    static std::string fold(const std::string& name)
    {
        std::string folded = name;
        for (char& c : folded)
            c = static_cast<char>(engine::foldCase(static_cast<unsigned char>(c)));
        return folded;
    }
};

} // namespace os
