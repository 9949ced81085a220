#pragma once

#include <kestrel/Automation.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel::automation {

// The position in cls.iface.members of the member of that name (the empty
// name: the default member) or dispatch id whose kind is one of `kinds`.
// Error 438 when the class has no such member, 450 when it has one of other
// kinds only.
std::size_t FindMember(const ClassInfo& cls, std::string_view name, CallKind kinds);
std::size_t FindMember(const ClassInfo& cls, DispId dispId, CallKind kinds);

// "ID3Tag.TitleV1 (property let)", for messages.
std::string MemberTitle(const ClassInfo& cls, const MemberInfo& member);

} // namespace kestrel::automation
