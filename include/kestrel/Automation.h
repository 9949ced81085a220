#pragma once

/// \file
/// \ingroup automation
/// Late-bound access to the public classes, the way a scripting client uses
/// them: create an ID3Tag by its ProgID, call members by name or dispatch id
/// with variant arguments, walk the collections with an enumerator, and read
/// the type description of every class.
///
/// \code
/// auto tag = kestrel::CreateObject("Kestrel.ID3Tag");
/// tag->Call("GetID3v1Tag", {"song.mp3"});
/// tag->Let("TitleV1", "New title");
/// auto comments = tag->Get("CommentsV2").ToObject();
/// comments->Call("Add", {"Nice song", "Note"});
/// tag->Call("UpdateID3v1v2Tag", {"song.mp3"});
/// \endcode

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

/// \addtogroup automation
/// @{

namespace automation {

/// \addtogroup automation
/// @{

/// Error numbers of the late binding itself; failures of the library's
/// operations keep their own numbers (kestrel::ErrorNumber).
enum BindingErrorNumber : std::int32_t {
    kOutOfMemory = 7,            ///< an allocation failed
    kCannotCreateObject = 429,   ///< CreateObject of a name that is no creatable class
    kMemberNotFound = 438,       ///< no member of that name or dispatch id
    kAutomationError = 440,      ///< a failure that carried no error number
    kArgumentNotOptional = 449,  ///< a required argument was left out
    kWrongArgumentsOrKind = 450, ///< too many arguments, or a kind the member lacks
};

class Object;
class Enumerator;
/// A reference to a late-bound object; null is Nothing.
using ObjectRef = std::shared_ptr<Object>;

/// What a variant holds. In a type description it also names what a
/// parameter takes or a member returns: there Empty means "no result" and
/// Any "any value".
enum class VarType {
    Empty,  ///< nothing; no result
    Flag,   ///< a flag: true is -1, false 0
    Byte,   ///< an 8-bit unsigned integer
    Long,   ///< a 32-bit integer
    Double, ///< a double
    Text,   ///< a text, UTF-8
    Bytes,  ///< byte data
    Object, ///< an object reference, perhaps Nothing
    Any     ///< any value
};

/// The type's name in the type description: "Boolean", "Long", "String" ...
KESTREL_API std::string_view TypeName(VarType type);

/// A script's value: empty, a flag (true is -1), an 8-bit or 32-bit integer,
/// a double, a text (UTF-8), byte data, or an object reference (an absent
/// one is Nothing). The To* conversions follow a script's rules: a numeric
/// text where a number is wanted, a number's text where a text is wanted,
/// integers rounded half to even; error 6 (overflow) when the number does
/// not fit, error 13 (type mismatch) where no conversion makes sense.
class KESTREL_API Variant {
public:
    /// An empty variant.
    Variant() = default;
    /// A flag: true is held as -1.
    Variant(bool flag) : data_(static_cast<std::int16_t>(flag ? -1 : 0)) {}
    /// A Byte.
    Variant(std::uint8_t number) : data_(number) {}
    /// A Long.
    Variant(std::int32_t number) : data_(number) {}
    /// A Double.
    Variant(double number) : data_(number) {}
    /// A Text, UTF-8.
    Variant(std::string text) : data_(std::move(text)) {}
    /// A Text, UTF-8; a null pointer is the empty text.
    Variant(const char* text) : data_(std::string(text ? text : "")) {}
    /// Byte data.
    Variant(ByteString bytes) : data_(std::move(bytes)) {}
    /// An object reference; a null one is Nothing.
    Variant(ObjectRef object) : data_(std::move(object)) {}
    /// Nothing, the absent object reference.
    Variant(std::nullptr_t) : data_(ObjectRef()) {}
    /// A raw pointer would silently become a flag.
    template <class P>
    requires(!std::is_same_v<std::remove_cv_t<P>, char>) Variant(P*)
    = delete;

    /// Nothing, the absent object reference.
    static Variant Nothing() { return Variant(ObjectRef()); }
    /// The variant of a frame value: Empty, Text, Double or Bytes.
    static Variant FromValue(const Value& value);

    /// What the variant holds.
    VarType type() const noexcept;
    /// True for an empty variant.
    bool IsEmpty() const noexcept { return type() == VarType::Empty; }
    /// True for the absent object reference.
    bool IsNothing() const noexcept;

    /// The value as a flag (a number: not 0; a text: "True", "False" in any
    /// case, or a number). Throws kestrel::Error 13 where no conversion makes
    /// sense.
    bool ToFlag() const;
    /// The value as a Byte (0 to 255). Throws kestrel::Error 6 when it does
    /// not fit, 13 where no conversion makes sense.
    std::uint8_t ToByte() const;
    /// The value as a Long. Throws kestrel::Error 6 when it does not fit, 13
    /// where no conversion makes sense.
    std::int32_t ToLong() const;
    /// The value as a Double. Throws kestrel::Error 13 where no conversion
    /// makes sense.
    double ToDouble() const;
    /// The value as a Text: a number's shortest decimal form, a flag "True"
    /// or "False", byte data one ISO-8859-1 character per byte. Throws
    /// kestrel::Error 13 for an object.
    std::string ToText() const;
    /// The value as byte data: a text's characters as ISO-8859-1 bytes, empty
    /// for Empty. Throws kestrel::Error 13 for a number, a flag or an object.
    ByteString ToBytes() const;
    /// The object reference (null for Nothing). Throws kestrel::Error 13 for
    /// another kind.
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

/// Both kinds: Method | PropertyGet.
constexpr CallKind operator|(CallKind a, CallKind b)
{
    return static_cast<CallKind>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
/// True when the combination `kinds` holds `kind`.
constexpr bool Includes(CallKind kinds, CallKind kind)
{
    return (static_cast<std::uint8_t>(kinds) & static_cast<std::uint8_t>(kind)) != 0;
}
/// "method", "property get", "method or property get", ...
KESTREL_API std::string KindName(CallKind kinds);

/// A member's dispatch id: its number in the type description.
using DispId = std::int32_t;
inline constexpr DispId kDispIdValue = 0;    ///< the default member (Item of the collections)
inline constexpr DispId kDispIdNewEnum = -4; ///< the enumerator (NewEnum of the collections)

/// One parameter of a member in the type description.
struct ParamInfo {
    std::string name;            ///< as the type description names it
    VarType type = VarType::Any; ///< what it takes
    std::string className;       ///< the class that an Object parameter takes
    bool byRef = false;          ///< passed by reference
    bool optional = false;       ///< may be left out
    Variant defaultValue;        ///< what an omitted optional parameter stands for
};

/// One member of a class in the type description.
struct MemberInfo {
    std::string name;                 ///< as the type description spells it
    DispId dispId = 0;                ///< its dispatch id
    CallKind kind = CallKind::Method; ///< how it is invoked
    std::vector<ParamInfo> params;    ///< in order
    VarType result = VarType::Empty;  ///< what it returns; Empty for nothing
    std::string resultClass;          ///< the class of an Object result
    bool isDefault = false;           ///< reached by the empty name and by kDispIdValue too
    bool isEnumerator = false;        ///< hidden; reached by kDispIdNewEnum too
};

/// The interface of a class in the type description.
struct InterfaceInfo {
    std::string name;                ///< "IID3Tag", ...
    std::string iid;                 ///< its identifier, a GUID in braces
    std::vector<MemberInfo> members; ///< in dispatch id order
};

/// One class in the type description.
struct ClassInfo {
    std::string name;        ///< "ID3Tag", "PicturesV2", ...
    std::string clsid;       ///< its identifier, a GUID in braces
    std::string progId;      ///< empty for the classes that clients cannot create
    bool creatable = false;  ///< CreateObject makes it
    std::string description; ///< one line on what it is
    InterfaceInfo iface;     ///< its members
};

/// The type description of the automation layer, as data.
struct TypeLibraryInfo {
    std::string name;               ///< the library's name
    std::string libid;              ///< its identifier, a GUID in braces
    std::string version;            ///< the version of the type description
    std::string description;        ///< one line on what it is
    std::vector<ClassInfo> classes; ///< every class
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

    /// The class of the object, with its members.
    virtual const ClassInfo& Class() const = 0;

    /// By member name (case-insensitive; the empty name is the default
    /// member) or by dispatch id. Omitted trailing optional arguments take
    /// their default; each argument is converted to its parameter's type.
    /// Throws kestrel::Error 438 for no member of that name and kind, 450 for
    /// too many arguments, 449 for a required one left out, and the error of
    /// a conversion or of the member itself.
    ///@{
    Variant Invoke(std::string_view name, CallKind kinds, std::vector<Variant> args = {});
    Variant Invoke(DispId dispId, CallKind kinds, std::vector<Variant> args = {});
    ///@}
    /// The dispatch id of the member of that name (any case) and one of
    /// those kinds. Throws kestrel::Error 438 when there is none.
    DispId IdOfName(std::string_view name, CallKind kinds) const;

    /// Calls a method, Invoke with CallKind::Method.
    Variant Call(std::string_view method, std::vector<Variant> args = {});
    /// Reads a property (with arguments for an indexed one, Item), Invoke
    /// with CallKind::PropertyGet.
    Variant Get(std::string_view property, std::vector<Variant> args = {});
    /// Sets a property to a value, Invoke with CallKind::PropertyLet.
    void Let(std::string_view property, Variant value);
    /// Sets a property to an object reference, Invoke with
    /// CallKind::PropertySet.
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
    /// The C++ object behind it.
    virtual std::shared_ptr<const void> Target() const = 0;
    /// Its type.
    virtual const std::type_info& TargetType() const = 0;
    /// True when it may only be read.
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
    /// The collection an enumerator walks.
    class KESTREL_API Source {
    public:
        virtual ~Source() = default;
        /// How many items the collection holds now.
        virtual std::int32_t Count() const = 0;
        virtual Variant Item(std::int32_t position) const = 0; ///< 1-based
    };

    /// An enumerator before the first item of `source`.
    explicit Enumerator(std::shared_ptr<const Source> source) : source_(std::move(source)) {}

    /// The next item; false after the last.
    bool Next(Variant& item);
    /// Passes over `count` items; false when fewer were left (error 5 for a
    /// negative count).
    bool Skip(std::int32_t count);
    /// Back before the first item.
    void Reset();
    /// A new enumerator of the same collection at the same position.
    std::shared_ptr<Enumerator> Clone() const;

private:
    std::shared_ptr<const Source> source_;
    std::int64_t next_ = 1;
};

/// @}

} // namespace automation

/// The class factory: "Kestrel.ID3Tag" (case-insensitive) gives a new
/// late-bound ID3Tag. It is the only creatable class; any other name fails
/// with error 429 (automation::kCannotCreateObject).
KESTREL_API automation::ObjectRef CreateObject(std::string_view progId);

/// The type description of every class as IDL-like text.
KESTREL_API std::string TypeLibraryText();

/// @}

} // namespace kestrel
