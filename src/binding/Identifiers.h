/*
 * Holds the identifiers, as GUID text in braces, that the binding tables put in their ClassHeader
 * and that the type library takes as its own. They are compile-time constants that depend on
 * nothing else, and each class has a pair: one for the class itself and one for its interface.
 */
#pragma once

#include <string_view>

// Class and interface identifiers, chosen once: a client that has stored
// one finds the same class or interface in every release.
namespace kestrel::automation::ids {

// Identifies the library as a whole; TypeLibrary() copies it into a std::string.
inline constexpr std::string_view kLibrary = "{6FEBF1CF-636D-4474-A742-F951E72AF6E5}";

// In each pair the Class constant belongs in the clsid field of a ClassHeader and the Interface
// constant in iid. Both are plain string views, so the compiler does not notice when they are
// swapped or when two constants hold the same text. A new class needs two fresh values.
inline constexpr std::string_view kID3TagClass = "{5022671F-AB1F-4DB2-8EF2-8C71B8001044}";
inline constexpr std::string_view kID3TagInterface = "{58BEEC56-191F-4B74-AD1F-BBE24287D255}";
inline constexpr std::string_view kCommentsV2Class = "{222AA84B-D514-43E2-A28A-666E3F1D3260}";
inline constexpr std::string_view kCommentsV2Interface = "{FCD62978-0111-4A32-8874-10D246AE377A}";
inline constexpr std::string_view kCommentV2Class = "{08898E39-1D11-41C2-ACFD-D327F5DF8EA1}";
inline constexpr std::string_view kCommentV2Interface = "{371AB7AE-1D2E-45C2-83D8-8955292E9E1C}";
inline constexpr std::string_view kPicturesV2Class = "{0AD70FB2-14D0-46BC-B625-E8AA1D3DAC9B}";
inline constexpr std::string_view kPicturesV2Interface = "{80B07BB4-AEBF-4A4B-9034-52A1E1544D8C}";
inline constexpr std::string_view kPictureV2Class = "{DACBA521-13C8-4FB2-97BA-96B221AD4749}";
inline constexpr std::string_view kPictureV2Interface = "{21D26D04-931B-47D9-9525-84ABC17AFB68}";
inline constexpr std::string_view kPictureClass = "{CAAA22E3-BB87-455B-8FB2-2FD90A61FD2C}";
inline constexpr std::string_view kPictureInterface = "{1C96E8CC-95D9-4D23-AA98-77CDEEB07BDA}";
inline constexpr std::string_view kFramesV2Class = "{42EABDB4-8641-434D-BF16-E201A1CF94FF}";
inline constexpr std::string_view kFramesV2Interface = "{A66D212A-0D1D-4951-87B8-7DDBADDFD605}";
inline constexpr std::string_view kFrameV2Class = "{62F552A0-2235-4E59-A018-945AA97EF469}";
inline constexpr std::string_view kFrameV2Interface = "{F5E98A8D-9154-4CA9-B0A3-54B25A6781D9}";
inline constexpr std::string_view kEnumeratorClass = "{B3F287CA-D512-44AA-B1A6-0BD4DA37132F}";
inline constexpr std::string_view kEnumeratorInterface = "{1382F506-64C1-4C1A-8E78-6C58DFCAB2EC}";
inline constexpr std::string_view kChaptersV2Class = "{42838ACC-FD08-48F8-8193-0679C4A222C6}";
inline constexpr std::string_view kChaptersV2Interface = "{0BCBCE72-1684-4AC2-9AD5-60B3FB60EF09}";
inline constexpr std::string_view kChapterV2Class = "{D714B81A-E1BD-438C-8377-D70895F83553}";
inline constexpr std::string_view kChapterV2Interface = "{69851353-222F-4F24-9DD1-2C01FFE99F1E}";
inline constexpr std::string_view kTableOfContentsV2Class = "{180579A4-0BAD-4333-ADDA-7D9FCCAB6604}";
inline constexpr std::string_view kTableOfContentsV2Interface = "{BEDBC906-5440-4E67-95B8-8A3E35AC97DE}";

} // namespace kestrel::automation::ids
