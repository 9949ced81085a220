#pragma once

/// Late-bound access to the public classes, the way a scripting client uses
/// them: create an ID3Tag by its ProgID, call members by name or dispatch id
/// with variant arguments, walk the collections with an enumerator, and read
/// the type description of every class.
///
///   auto tag = kestrel::CreateObject("Kestrel.ID3Tag");
///   tag->Call("GetID3v1Tag", {"song.mp3"});
///   tag->Let("TitleV1", "New title");
///   auto comments = tag->Get("CommentsV2").ToObject();
///   comments->Call("Add", {"Nice song", "Note"});
///   tag->Call("UpdateID3v1v2Tag", {"song.mp3"});

#include <kestrel/Error.h>
#include <kestrel/Export.h>
#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

namespace kestrel {

namespace automation {

/// Error numbers of the late binding itself; failures of the library's
/// operations keep their own numbers (kestrel::ErrorNumber).
enum BindingErrorNumber : std::int32_t {
    kOutOfMemory = 7,
    kCannotCreateObject = 429,
    kMemberNotFound = 438,  ///< no member of that name or dispatch id
    kAutomationError = 440, ///< a failure that carried no error number
    kArgumentNotOptional = 449,
    kWrongArgumentsOrKind = 450, ///< too many arguments, or a kind the member lacks
};

class Object;
class Enumerator;
using ObjectRef = std::shared_ptr<Object>;

/// What a variant holds. In a type description it also names what a
/// parameter takes or a member returns: there Empty means "no result" and
/// Any "any value".
enum class VarType { Empty, Flag, Byte, Long, Double, Text, Bytes, Object, Any };

KESTREL_API std::string_view TypeName(VarType type);

/// A script's value: empty, a flag (true is -1), an 8-bit or 32-bit integer,
/// a double, a text (UTF-8), byte data, or an object reference (an absent
/// one is Nothing). The To* conversions follow a script's rules: a numeric
/// text where a number is wanted, a number's text where a text is wanted,
/// integers rounded half to even; error 6 (overflow) when the number does
/// not fit, error 13 (type mismatch) where no conversion makes sense.
class KESTREL_API Variant {
public:
    Variant() = default;
    Variant(bool flag) : data_(static_cast<std::int16_t>(flag ? -1 : 0)) {}
    Variant(std::uint8_t number) : data_(number) {}
    Variant(std::int32_t number) : data_(number) {}
    Variant(double number) : data_(number) {}
    Variant(std::string text) : data_(std::move(text)) {}
    Variant(const char* text) : data_(std::string(text ? text : "")) {}
    Variant(ByteString bytes) : data_(std::move(bytes)) {}
    Variant(ObjectRef object) : data_(std::move(object)) {}
    Variant(std::nullptr_t) : data_(ObjectRef()) {}
    /// A raw pointer would silently become a flag.
    template <class P>
    requires(!std::is_same_v<std::remove_cv_t<P>, char>) Variant(P*)
    = delete;

    static Variant Nothing() { return Variant(ObjectRef()); }
    static Variant FromValue(const Value& value);

    VarType type() const noexcept;
    bool IsEmpty() const noexcept { return type() == VarType::Empty; }
    bool IsNothing() const noexcept;

    bool ToFlag() const;
    std::uint8_t ToByte() const;
    std::int32_t ToLong() const;
    double ToDouble() const;
    std::string ToText() const;
    ByteString ToBytes() const;
    ObjectRef ToObject() const;
    /// A flag becomes the number -1 or 0; an object is error 13.
    Value ToValue() const;
    /// The same value as another type; Any keeps it as it is.
    Variant ConvertTo(VarType type) const;

    /// For messages: Text "abc", Long 42, PicturesV2 object, Nothing.
    std::string Describe() const;

    /// Same type and content; object references are equal when they refer
    /// to the same object (Object::Is).
    friend KESTREL_API bool operator==(const Variant& a, const Variant& b);

private:
    std::variant<std::monostate, std::int16_t, std::uint8_t, std::int32_t, double, std::string, ByteString, ObjectRef>
        data_;
};

/// How a member is invoked. Invoke takes a combination: a script that reads
/// passes Method | PropertyGet and reaches whichever the name is.
enum class CallKind : std::uint8_t { Method = 1, PropertyGet = 2, PropertyLet = 4, PropertySet = 8 };

constexpr CallKind operator|(CallKind a, CallKind b)
{
    return static_cast<CallKind>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool Includes(CallKind kinds, CallKind kind)
{
    return (static_cast<std::uint8_t>(kinds) & static_cast<std::uint8_t>(kind)) != 0;
}
/// "method", "property get", "method or property get", ...
KESTREL_API std::string KindName(CallKind kinds);

using DispId = std::int32_t;
inline constexpr DispId kDispIdValue = 0;    ///< the default member (Item of the collections)
inline constexpr DispId kDispIdNewEnum = -4; ///< the enumerator (NewEnum of the collections)

/// The type description, as data.
struct ParamInfo {
    std::string name;
    VarType type = VarType::Any;
    std::string className; ///< the class that an Object parameter takes
    bool byRef = false;
    bool optional = false;
    Variant defaultValue; ///< what an omitted optional parameter stands for
};

struct MemberInfo {
    std::string name;
    DispId dispId = 0;
    CallKind kind = CallKind::Method;
    std::vector<ParamInfo> params;
    VarType result = VarType::Empty;
    std::string resultClass;   ///< the class of an Object result
    bool isDefault = false;    ///< reached by the empty name and by kDispIdValue too
    bool isEnumerator = false; ///< hidden; reached by kDispIdNewEnum too
};

struct InterfaceInfo {
    std::string name;
    std::string iid;
    std::vector<MemberInfo> members; ///< in dispatch id order
};

struct ClassInfo {
    std::string name;
    std::string clsid;
    std::string progId; ///< empty for the classes that clients cannot create
    bool creatable = false;
    std::string description;
    InterfaceInfo iface;
};

struct TypeLibraryInfo {
    std::string name;
    std::string libid;
    std::string version;
    std::string description;
    std::vector<ClassInfo> classes;
};

/// Every late-bound class: ID3Tag, the collections and their items, the
/// decoded picture and the enumerator.
KESTREL_API const TypeLibraryInfo& TypeLibrary();

/// A late-bound object: a reference to one C++ object of a public class.
/// Objects handed out by members (a collection, an item) refer to the very
/// objects that the tag object holds, so a change through them is a change
/// of the tag object. Failures reach the caller as kestrel::Error carrying
/// the number and description of the underlying failure.
class KESTREL_API Object {
public:
    virtual ~Object() = default;

    virtual const ClassInfo& Class() const = 0;

    /// By member name (case-insensitive; the empty name is the default
    /// member) or by dispatch id. Omitted trailing optional arguments take
    /// their default; each argument is converted to its parameter's type.
    Variant Invoke(std::string_view name, CallKind kinds, std::vector<Variant> args = {});
    Variant Invoke(DispId dispId, CallKind kinds, std::vector<Variant> args = {});
    DispId IdOfName(std::string_view name, CallKind kinds) const;

    Variant Call(std::string_view method, std::vector<Variant> args = {});
    Variant Get(std::string_view property, std::vector<Variant> args = {});
    void Let(std::string_view property, Variant value);
    void Set(std::string_view property, Variant object);
    /// The collection's enumerator (dispatch id kDispIdNewEnum).
    std::shared_ptr<Enumerator> NewEnum();

    /// True when both refer to the same C++ object.
    bool Is(const Object& other) const { return Target().get() == other.Target().get(); }
    /// The C++ object behind it, or nullptr when it is of another class.
    /// A decoded picture is const: ask for As<const kestrel::Picture>().
    template <class T> std::shared_ptr<T> As() const
    {
        if (TargetType() != typeid(T) || (TargetIsConst() && !std::is_const_v<T>))
            return nullptr;
        return std::static_pointer_cast<T>(std::const_pointer_cast<void>(Target()));
    }

protected:
    virtual std::shared_ptr<const void> Target() const = 0;
    virtual const std::type_info& TargetType() const = 0;
    virtual bool TargetIsConst() const = 0;
    /// Calls member `index` of Class().iface.members with arguments that
    /// already have their parameters' types.
    virtual Variant Dispatch(std::size_t index, std::vector<Variant>& args) = 0;

private:
    Variant InvokeMember(std::size_t index, std::vector<Variant>& args);
};

/// Walks a collection in Item order. It reads the collection as it is at
/// each step, so items added or removed meanwhile are seen.
class KESTREL_API Enumerator {
public:
    class KESTREL_API Source {
    public:
        virtual ~Source() = default;
        virtual std::int32_t Count() const = 0;
        virtual Variant Item(std::int32_t position) const = 0; ///< 1-based
    };

    explicit Enumerator(std::shared_ptr<const Source> source) : source_(std::move(source)) {}

    /// The next item; false after the last.
    bool Next(Variant& item);
    /// Passes over `count` items; false when fewer were left (error 5 for a
    /// negative count).
    bool Skip(std::int32_t count);
    void Reset();
    std::shared_ptr<Enumerator> Clone() const;

private:
    std::shared_ptr<const Source> source_;
    std::int64_t next_ = 1;
};

} // namespace automation

/// The class factory: "Kestrel.ID3Tag" (case-insensitive) gives a new
/// late-bound ID3Tag. It is the only creatable class; any other name fails
/// with error 429 (automation::kCannotCreateObject).
KESTREL_API automation::ObjectRef CreateObject(std::string_view progId);

/// The type description of every class as IDL-like text.
KESTREL_API std::string TypeLibraryText();

} // namespace kestrel
