/*
 * Resolves a name or a dispatch id, together with the wanted call kinds, to a position in a
 * class's member list. The FindMember overloads choose how candidates are matched and leave the
 * scan to Pick, so both fail in the same two ways. The empty name and the value id both lead to
 * the default member.
 */
#include "binding/MemberLookup.h"

#include "binding/NoCase.h"

namespace kestrel::automation {

namespace {

// Picks the candidate whose kind is asked for; `named()` tells how the
// candidates were chosen, for the message (made only on failure: every
// late-bound call passes through here).
template <class Named, class Matches>
std::size_t Pick(const ClassInfo& cls, Named named, CallKind kinds, Matches matches)
{
    const auto& members = cls.iface.members;
    CallKind found{};
    const MemberInfo* first = nullptr;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!matches(members[i]))
            continue;
        // The first match of a wanted kind wins: TitleV1 asked for as a let passes over its get
        // row and returns the row after it.
        if (Includes(kinds, members[i].kind))
            return i;
        // Gathers the kinds of the rejected matches for the message. Calling TitleV1 as a method
        // reports "is a property get or property let, not a method".
        found = first ? found | members[i].kind : members[i].kind;
        if (!first)
            first = &members[i];
    }
    if (!first)
        throw Error(kMemberNotFound,
                    "Object doesn't support this property or method: " + cls.name + " has no " + named());
    throw Error(kWrongArgumentsOrKind, "Invalid property assignment or call: " + cls.name + "." + first->name +
                                           " is a " + KindName(found) + ", not a " + KindName(kinds));
}

std::size_t FindDefault(const ClassInfo& cls, CallKind kinds)
{
    return Pick(
        cls, [] { return std::string("default member"); }, kinds, [](const MemberInfo& m) { return m.isDefault; });
}

} // namespace

std::size_t FindMember(const ClassInfo& cls, std::string_view name, CallKind kinds)
{
    if (name.empty())
        return FindDefault(cls, kinds);
    return Pick(
        cls, [name] { return "member named " + std::string(name); }, kinds,
        [name](const MemberInfo& m) { return SameName(m.name, name); });
}

std::size_t FindMember(const ClassInfo& cls, DispId dispId, CallKind kinds)
{
    if (dispId == kDispIdValue)
        return FindDefault(cls, kinds);
    // The ids of a table run from 1 in slot order: try that slot first.
    const auto& members = cls.iface.members;
    // For an id below 1 this gives a meaningless slot, which is why the condition tests dispId
    // before it uses slot.
    const auto slot = static_cast<std::size_t>(dispId) - 1;
    // A slot whose id or kind differs is no error yet; the scan below decides, and it also words
    // the failure.
    if (dispId >= 1 && slot < members.size() && members[slot].dispId == dispId && Includes(kinds, members[slot].kind))
        return slot;
    if (dispId == kDispIdNewEnum)
        return Pick(
            cls, [] { return std::string("enumerator"); }, kinds, [](const MemberInfo& m) { return m.isEnumerator; });
    return Pick(
        cls, [dispId] { return "member with dispatch id " + std::to_string(dispId); }, kinds,
        [dispId](const MemberInfo& m) { return m.dispId == dispId; });
}

std::string MemberTitle(const ClassInfo& cls, const MemberInfo& member)
{
    return cls.name + "." + member.name + " (" + KindName(member.kind) + ")";
}

} // namespace kestrel::automation
