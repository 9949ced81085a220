// Text in the wrong code page: reading ISO-8859-1 fields in a code page the
// client names, and the detector that tells which code page makes plausible
// text of them, measured on mojibake made from real languages and on correct
// ISO-8859-1 texts.
#include <kestrel/CodePage.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/CodePageText.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

// Words and names as song titles, artists and albums hold them.
const std::vector<std::string> kRussian = {
    "любовь",
    "сердце",
    "ночь",
    "город",
    "звезда",
    "песня",
    "дорога",
    "время",
    "жизнь",
    "мечта",
    "весна",
    "лето",
    "осень",
    "зима",
    "море",
    "небо",
    "солнце",
    "ветер",
    "дождь",
    "снег",
    "река",
    "берег",
    "друг",
    "мама",
    "девочка",
    "мальчик",
    "улица",
    "дом",
    "окно",
    "свет",
    "тень",
    "огонь",
    "вода",
    "земля",
    "белый",
    "чёрный",
    "красный",
    "синий",
    "новый",
    "старый",
    "последний",
    "первый",
    "моя",
    "твоя",
    "навсегда",
    "никогда",
    "снова",
    "сегодня",
    "завтра",
    "вчера",
    "танцуй",
    "пой",
    "люби",
    "помни",
    "прощай",
    "привет",
    "Москва",
    "Россия",
    "Алла Пугачёва",
    "Виктор Цой",
    "Земфира",
    "Владимир Высоцкий",
    "Сплин",
    "Ария",
    "Кино",
    "Любэ",
    "Мумий Тролль",
    "Чайф",
    "Группа крови",
    "Звезда по имени Солнце",
    "Кукушка",
    "Миллион алых роз",
    "Подмосковные вечера",
    "Катюша",
    "Ой, то не вечер",
    "Калинка",
    "Тёмная ночь",
    "Песня о друге",
    "Выхода нет",
    "Девушки как звёзды",
};

// Entries in plain ASCII such as "serce" have the same bytes in CP1250 and ISO-8859-1, and so does
// "Kraków", whose ó is 0xF3 in both. Mojibake() drops a text made of nothing else, so letters such
// as ł, ś and ż are what the measurement rests on.
const std::vector<std::string> kPolish = {
    "miłość",
    "serce",
    "noc",
    "miasto",
    "gwiazda",
    "piosenka",
    "droga",
    "czas",
    "życie",
    "marzenie",
    "wiosna",
    "lato",
    "jesień",
    "zima",
    "morze",
    "niebo",
    "słońce",
    "wiatr",
    "deszcz",
    "śnieg",
    "rzeka",
    "brzeg",
    "przyjaciel",
    "dziewczyna",
    "chłopak",
    "ulica",
    "dom",
    "okno",
    "światło",
    "cień",
    "ogień",
    "woda",
    "ziemia",
    "biały",
    "czarny",
    "czerwony",
    "zielony",
    "nowy",
    "stary",
    "ostatni",
    "pierwszy",
    "moja",
    "twoja",
    "zawsze",
    "nigdy",
    "znowu",
    "dzisiaj",
    "jutro",
    "wczoraj",
    "tańcz",
    "śpiewaj",
    "kochaj",
    "pamiętaj",
    "żegnaj",
    "cześć",
    "Kraków",
    "Warszawa",
    "Gdańsk",
    "Łódź",
    "Wrocław",
    "Poznań",
    "Zakopane",
    "Maryla Rodowicz",
    "Czesław Niemen",
    "Budka Suflera",
    "Dżem",
    "Edyta Górniak",
    "Krzysztof Krawczyk",
    "Małgorzata",
    "Grzegorz",
    "Paweł",
    "Wojciech",
    "Jędrzej",
    "Bożena",
    "źródło",
    "książka",
    "pięć",
    "mężczyzna",
    "gęś",
    "Przeżyj to sam",
    "Jesteś szalona",
    "Sen o Warszawie",
    "Małe tęsknoty",
    "Dni, których nie znamy",
};

// CP1250 and ISO-8859-1 hold á, é, í, ó, ú and ý at the same bytes, so just letters such as ř, ě,
// č and ů betray the wrong code page. Many of these land on another ordinary letter (ě is 0xEC,
// read as ì), which leaves the detector little to go by and explains the low share asked of Czech.
const std::vector<std::string> kCzech = {
    "láska",
    "srdce",
    "noc",
    "město",
    "hvězda",
    "píseň",
    "cesta",
    "čas",
    "život",
    "sen",
    "jaro",
    "léto",
    "podzim",
    "zima",
    "moře",
    "nebe",
    "slunce",
    "vítr",
    "déšť",
    "sníh",
    "řeka",
    "břeh",
    "přítel",
    "dívka",
    "chlapec",
    "ulice",
    "dům",
    "okno",
    "světlo",
    "stín",
    "oheň",
    "voda",
    "země",
    "bílý",
    "černý",
    "červený",
    "zelený",
    "nový",
    "starý",
    "poslední",
    "první",
    "moje",
    "tvoje",
    "vždycky",
    "nikdy",
    "znovu",
    "dnes",
    "zítra",
    "včera",
    "tancuj",
    "zpívej",
    "miluj",
    "pamatuj",
    "sbohem",
    "Praha",
    "Brno",
    "Ostrava",
    "Plzeň",
    "České Budějovice",
    "Karel Gott",
    "Hana Zagorová",
    "Lucie Bílá",
    "Jaromír Nohavica",
    "Čechomor",
    "Kabát",
    "Věra Bílá",
    "Antonín Dvořák",
    "Bedřich Smetana",
    "Leoš Janáček",
    "příliš",
    "žluťoučký",
    "kůň",
    "úpěl",
    "ďábelské",
    "ódy",
    "řeřicha",
    "třešně",
    "dvůr",
    "Lady Karneval",
    "Jdi za štěstím",
    "Strašně ráda",
    "Má vlast",
    "Rusalka",
};

// Every character here takes two bytes in CP932. Single characters such as "愛" make texts of just
// two bytes, the shortest evidence the detector can get; the kana and the longer titles give it
// more.
const std::vector<std::string> kJapanese = {
    "愛",
    "夢",
    "心",
    "夜",
    "空",
    "星",
    "桜",
    "雪",
    "花",
    "涙",
    "君",
    "僕",
    "ありがとう",
    "さよなら",
    "こんにちは",
    "恋",
    "歌",
    "声",
    "光",
    "風",
    "雨",
    "海",
    "東京",
    "大阪",
    "京都",
    "春",
    "夏",
    "秋",
    "冬",
    "世界",
    "未来",
    "時間",
    "明日",
    "今日",
    "永遠",
    "約束",
    "思い出",
    "ラブソング",
    "メロディー",
    "ダンス",
    "ハート",
    "スター",
    "ドリーム",
    "君の名は",
    "千と千尋の神隠し",
    "宇多田ヒカル",
    "浜崎あゆみ",
    "中島みゆき",
    "松任谷由実",
    "美空ひばり",
    "坂本九",
    "上を向いて歩こう",
    "恋するフォーチュンクッキー",
    "残酷な天使のテーゼ",
    "桜坂",
    "島唄",
    "涙そうそう",
    "翼をください",
    "ふるさと",
    "川の流れのように",
    "赤いスイートピー",
    "少年時代",
    "夜空ノムコウ",
    "世界に一つだけの花",
    "愛をこめて花束を",
    "粉雪",
    "花は咲く",
    "風になる",
    "さくらんぼ",
    "天体観測",
};

// No entry is shorter than two characters, so each gives at least four bytes in GBK.
const std::vector<std::string> kSimplifiedChinese = {
    "我爱你",   "月亮代表我的心", "甜蜜蜜",     "朋友",       "童话",       "后来",   "小幸运", "稻香",
    "青花瓷",   "夜曲",           "晴天",       "七里香",     "告白气球",   "演员",   "成都",   "南山南",
    "平凡之路", "时间都去哪儿了", "但愿人长久", "明天会更好", "北京欢迎你", "茉莉花", "传奇",   "老男孩",
    "光辉岁月", "海阔天空",       "真的爱你",   "吻别",       "一生所爱",   "邓丽君", "周杰伦", "王菲",
    "张学友",   "刘德华",         "陈奕迅",     "林俊杰",     "孙燕姿",     "蔡依林", "李宗盛", "五月天",
    "中国",     "北京",           "上海",       "广州",       "深圳",       "春天",   "夏天",   "秋天",
    "冬天",     "爱情",           "梦想",       "故乡",       "思念",       "等待",   "幸福",   "快乐",
    "回忆",     "永远",           "天空",       "大海",       "星星",       "眼泪",   "微笑",   "再见",
    "十年",     "说好的幸福呢",
};

// Many entries are the songs and singers of the simplified list in the other script. Some, such as
// "朋友", are written alike in both lists, yet their bytes in BIG5 differ from those in GBK. The
// second byte of a BIG5 character may lie in the ASCII range, so mojibake from it can hold plain
// letters between the accented ones.
const std::vector<std::string> kTraditionalChinese = {
    "我愛你",     "月亮代表我的心", "甜蜜蜜", "朋友",         "童話",     "後來",     "小幸運",       "稻香",
    "青花瓷",     "夜曲",           "晴天",   "七里香",       "告白氣球", "演員",     "南山南",       "平凡之路",
    "但願人長久", "明天會更好",     "茉莉花", "傳奇",         "光輝歲月", "海闊天空", "真的愛你",     "吻別",
    "一生所愛",   "鄧麗君",         "周杰倫", "王菲",         "張學友",   "劉德華",   "陳奕迅",       "林俊傑",
    "孫燕姿",     "蔡依林",         "李宗盛", "五月天",       "台灣",     "台北",     "香港",         "高雄",
    "春天",       "夏天",           "秋天",   "冬天",         "愛情",     "夢想",     "故鄉",         "思念",
    "等待",       "幸福",           "快樂",   "回憶",         "永遠",     "天空",     "大海",         "星星",
    "眼淚",       "微笑",           "再見",   "說好的幸福呢", "聽海",     "童年",     "戀曲一九九零", "掌聲響起",
    "鄉間的小路",
};

// EUC-KR writes each syllable as two bytes above 0xA0. None of them falls among the controls 0x80
// to 0x9F of ISO-8859-1, so the mojibake holds no control character that would give it away.
const std::vector<std::string> kKorean = {
    "사랑",
    "사랑해",
    "안녕",
    "안녕하세요",
    "감사합니다",
    "꿈",
    "마음",
    "밤",
    "하늘",
    "별",
    "눈물",
    "바람",
    "비",
    "바다",
    "서울",
    "부산",
    "봄",
    "여름",
    "가을",
    "겨울",
    "세상",
    "미래",
    "시간",
    "내일",
    "오늘",
    "영원히",
    "약속",
    "추억",
    "노래",
    "친구",
    "아리랑",
    "강남스타일",
    "소녀시대",
    "방탄소년단",
    "아이유",
    "빅뱅",
    "이문세",
    "조용필",
    "김광석",
    "서태지와 아이들",
    "너를 사랑해",
    "봄날",
    "좋은 날",
    "밤편지",
    "가시나",
    "첫눈처럼 너에게 가겠다",
    "보고 싶다",
    "그대에게",
    "내 마음",
    "우리의 꿈",
    "나의 사랑",
    "행복",
    "기억",
    "그리움",
    "이별",
    "고백",
    "혼자",
    "함께",
    "너와 나",
    "잊지 말아요",
    "사랑했지만",
    "거리에서",
    "이등병의 편지",
    "광화문 연가",
    "붉은 노을",
};

// Correct ISO-8859-1 texts: the languages that ISO-8859-1 was made for.
const std::vector<std::string> kFrench = {
    "café",
    "crème",
    "être",
    "élève",
    "déjà",
    "à la maison",
    "où",
    "très",
    "français",
    "Noël",
    "garçon",
    "hôtel",
    "forêt",
    "âme",
    "fenêtre",
    "château",
    "théâtre",
    "éternité",
    "rêve",
    "fidèle",
    "Hélène",
    "Françoise",
    "Édith Piaf",
    "Léo Ferré",
    "Jacques Brel",
    "Mylène Farmer",
    "Céline Dion",
    "Renée",
    "Zoé",
    "Chloé",
    "Amélie",
    "lumière",
    "première",
    "dernière",
    "étoile",
    "mélodie",
    "été",
    "hiver",
    "chanson d'amour",
    "la vie en rose",
    "Non, je ne regrette rien",
    "ça",
    "déjà vu",
    "naïve",
    "Loïc",
    "maïs",
    "bientôt",
    "côte",
    "sûr",
    "août",
    "goût",
    "Nîmes",
    "île",
    "connaître",
    "Ne me quitte pas",
    "La Bohème",
    "Les Champs-Élysées",
    "À bout de souffle",
    "Pénélope",
    "Frère Jacques",
    "Éric",
    "Gérard",
    "Benoît",
    "Jérôme",
    "Thérèse",
    "Cécile",
    "Anaïs",
};

// LeavesCorrectLatin1TextsAlone encodes these words in ISO-8859-1, so a new entry may use just the
// characters that this code page has. "Grüße" is a hard case: ü and ß stand side by side as 0xFC
// 0xDF, which also lies within the byte ranges of one EUC-KR character.
const std::vector<std::string> kGerman = {
    "Müller",
    "Schön",
    "Grüße",
    "Straße",
    "Mädchen",
    "Bär",
    "Größe",
    "Über",
    "für",
    "Frühling",
    "Käse",
    "Brötchen",
    "Fräulein",
    "Tschüß",
    "schön",
    "müde",
    "Löwe",
    "Märchen",
    "Hände",
    "Köln",
    "München",
    "Düsseldorf",
    "Nürnberg",
    "Würzburg",
    "Lübeck",
    "Österreich",
    "Zürich",
    "Herbert Grönemeyer",
    "Die Ärzte",
    "Höhner",
    "Glück",
    "Träume",
    "Gefühle",
    "Küsse",
    "weiß",
    "heiß",
    "süß",
    "groß",
    "Fußball",
    "Übermorgen",
    "Spaß",
    "Öl",
    "Ärger",
    "Männer",
    "Flugzeuge im Bauch",
    "Über sieben Brücken",
    "Schrei nach Liebe",
    "Hurra, hurra",
    "Jürgen",
    "Günther",
    "Björn",
    "Dörte",
    "Jörg",
    "Käthe",
    "Sören",
    "Hänsel und Gretel",
    "Wünsche",
    "Märzveilchen",
    "Tränen lügen nicht",
    "Schöne Grüße",
    "Hölle",
    "Lärm",
    "Mühle",
    "Söhne Mannheims",
};

// "¿Por qué?" and "¡Olé!" bring in signs above ASCII, 0xBF and 0xA1, so that not just accented
// letters have to pass as plausible ISO-8859-1.
const std::vector<std::string> kSpanish = {
    "canción",
    "corazón",
    "niña",
    "niño",
    "mañana",
    "España",
    "señor",
    "señora",
    "árbol",
    "música",
    "también",
    "después",
    "aquí",
    "allí",
    "adiós",
    "qué",
    "cómo",
    "dónde",
    "jamás",
    "número",
    "pájaro",
    "ojalá",
    "Bésame mucho",
    "José",
    "María",
    "Jesús",
    "Andrés",
    "Ramón",
    "Raúl",
    "Ángel",
    "Sofía",
    "Lucía",
    "Martín",
    "Julián",
    "Héctor",
    "Óscar",
    "Íñigo",
    "Peña",
    "Muñoz",
    "Núñez",
    "Ibáñez",
    "Rubén Blades",
    "Joaquín Sabina",
    "Maná",
    "Héroes del Silencio",
    "Café Tacuba",
    "pingüino",
    "vergüenza",
    "acción",
    "nación",
    "¿Por qué?",
    "¡Olé!",
    "cariño",
    "sueño",
    "baño",
    "año",
    "Entre dos aguas",
    "La flaca",
    "Corazón partío",
    "Mediterráneo",
    "Te quiero",
    "Amor eterno",
    "Cielito lindo",
};

// The ending "ção" puts two bytes above ASCII next to each other, 0xE7 0xE3. CP1251 reads them as
// "зг" and a two-byte code page can take them for one character, so these words tempt the detector
// more than a lone accent between ASCII letters does.
const std::vector<std::string> kPortuguese = {
    "coração",
    "canção",
    "saudade",
    "não",
    "irmão",
    "mãe",
    "pão",
    "João",
    "São Paulo",
    "Conceição",
    "Estêvão",
    "avó",
    "avô",
    "você",
    "português",
    "três",
    "mês",
    "lá",
    "já",
    "está",
    "até",
    "música",
    "Amália Rodrigues",
    "Chico Buarque",
    "Gilberto Gil",
    "Tom Jobim",
    "Águas de Março",
    "Construção",
    "Ação",
    "Emoção",
    "Paixão",
    "Solidão",
    "Ilusão",
    "Esperança",
    "Criança",
    "Lição",
    "Guimarães",
    "Magalhães",
    "Gonçalves",
    "Antônio",
    "Fátima",
    "Sebastião",
    "Açores",
    "Órfão",
    "Ônibus",
    "Chão de estrelas",
    "Asa branca",
    "Mas que nada",
    "Coisa mais linda",
    "O que será",
    "Cálice",
    "Pétala",
    "Acontecências",
    "Ninguém",
    "Também",
    "Lua de São Jorge",
};

// The counterpart of the Czech list: ø is 0xF8, the byte of ř in CP1250, so "Grøn" could be read
// as "Grřn". A change that makes the detector bolder with Czech is likely to show here as wrong
// repairs.
const std::vector<std::string> kNordic = {
    "Björk",
    "Sigur Rós",
    "Ágætis byrjun",
    "Jónsi",
    "Guðmundsdóttir",
    "Þór",
    "Ísland",
    "Reykjavík",
    "Søren",
    "Ørsted",
    "Ålborg",
    "København",
    "Århus",
    "Æbleskiver",
    "Smørrebrød",
    "Grøn",
    "Blå",
    "Rød",
    "Göteborg",
    "Malmö",
    "Västerås",
    "Örebro",
    "Jönköping",
    "Umeå",
    "Åsa",
    "Bjørn",
    "Jørgen",
    "Øystein",
    "Ærø",
    "Kærlighed",
    "Fjäril",
    "Kärlek",
    "Hjärta",
    "Själ",
    "Vår",
    "Höst",
    "Sånger",
    "Låtar",
    "Skål",
    "Tromsø",
    "Bodø",
    "Ålesund",
    "Märta",
    "Håkan",
    "Åke",
    "Östen",
    "Sjöberg",
    "Lindström",
    "Ekström",
    "Åström",
    "Mäkelä",
    "Hämäläinen",
    "Järvinen",
    "Kärkkäinen",
    "Jääskeläinen",
    "Töölö",
    "Hyvää päivää",
    "Väinämöinen",
    "Mörkö",
    "Kyllä",
    "Så skimrande var aldrig havet",
    "Dansevise",
    "Nå",
    "Mjød",
    "Stjärnorna",
    "Hoppípolla",
    "Svefn-g-englar",
};

// How many texts are asked of Phrases() for each language. Among 400 texts one is 0.25 %, so a
// limit of 1 % lets four through and fails at five. Mojibake() may leave fewer, and then each text
// weighs more.
constexpr std::size_t kTableSize = 400;

// The texts whose bytes in the code page read otherwise as ISO-8859-1: the
// others ("noc", "láska" in CP1250) need no repair.
std::vector<std::string> Mojibake(const std::vector<std::string>& texts, const char* iconvName)
{
    // Encodes each text as its writer would have and reads the bytes back as ISO-8859-1. "miłość"
    // in CP1250 has ł as 0xB3, which comes back as ³, so it is kept; "Kraków" comes back unchanged
    // and is dropped. Without this step such texts would count as unsure and lower the repaired
    // share, though nothing is wrong with them.
    std::vector<std::string> kept;
    for (const std::string& text : texts)
        if (ReadInCodePage(EncodeIn(text, iconvName), CodePage::Latin1) != text)
            kept.push_back(text);
    return kept;
}

// Measure() puts each text under exactly one of the three, so they add up to the number of texts.
struct Count {
    std::size_t repaired = 0; // sure, and the text the language wrote
    std::size_t wrong = 0;    // sure, and another text
    // The guess is not looked at here, even if its text is right. An unsure text lowers the
    // repaired share but does not count as wrong.
    std::size_t unsure = 0;
};

// Gives the detector the bytes that a mislabelled field would hold, without telling it the code
// page, and compares its answer with the text the bytes were made from.
Count Measure(const std::vector<std::string>& texts, const char* iconvName)
{
    Count count;
    for (const std::string& text : texts) {
        const CodePageGuess guess = DetectCodePage(EncodeIn(text, iconvName));
        // The verdict comes before the text: a guess that is not sure must count neither for nor
        // against the detector. The text is compared and not guess.page, so another code page that
        // yields the same text counts as a repair.
        if (!guess.sure)
            ++count.unsure;
        else if (guess.text == text)
            ++count.repaired;
        else
            ++count.wrong;
    }
    return count;
}

// Both counts are converted before the division, which would otherwise cut the share down to a
// whole number. For an empty list 0.0 / 0.0 gives NaN, and since every ordered comparison with NaN
// is false, the limits then fail instead of passing unnoticed.
double Percent(std::size_t part, std::size_t whole)
{
    return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

struct MojibakeCase {
    // For the trace and the printed table; the detector gets no hint of the language.
    const char* language;
    // Points to one of the lists above, which live as long as the program, so the table copies no
    // words.
    const std::vector<std::string>* words;
    // The name EncodeIn() takes. It serves both to pick the texts and to measure them, so the two
    // steps work on the same bytes.
    const char* iconvName;
    // The share of the texts repaired, as measured less a little: Czech
    // written in CP1250 often reads as plausible ISO-8859-1 ("øeka" could
    // be Danish), and is left for a person to judge.
    double repaired;
};

TEST(DetectCodePage, RepairsMojibakeOfEachLanguage)
{
    // Russian stands here twice because its two code pages place the letters differently: "Привет"
    // begins with 0xCF in CP1251 and with 0xF0 in KOI8-R. The last column is a floor in percent:
    // of 400 texts, 97 asks for at least 388 repaired and 55 for 220.
    const MojibakeCase cases[] = {
        {"Russian", &kRussian, "CP1251", 97},
        {"Russian", &kRussian, "KOI8-R", 97},
        {"Polish", &kPolish, "CP1250", 95},
        {"Czech", &kCzech, "CP1250", 55},
        {"Japanese", &kJapanese, "CP932", 95},
        {"Chinese (simplified)", &kSimplifiedChinese, "GBK", 85},
        {"Chinese (traditional)", &kTraditionalChinese, "BIG5", 90},
        {"Korean", &kKorean, "EUC-KR", 90},
    };
    for (const MojibakeCase& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " in " + c.iconvName);
        // The filter runs over what Phrases() returns and not over the word list, so each text is
        // judged as a whole, just as the detector will see it.
        const std::vector<std::string> texts = Mojibake(Phrases(*c.words, kTableSize), c.iconvName);
        const Count count = Measure(texts, c.iconvName);
        // Printed before the checks and also when they pass, so that the measured shares are at
        // hand when a floor has to be set anew.
        std::printf("%-22s %-7s %zu texts: %.1f %% repaired, %.1f %% wrongly, %.1f %% unsure\n", c.language,
                    c.iconvName, texts.size(), Percent(count.repaired, texts.size()),
                    Percent(count.wrong, texts.size()), Percent(count.unsure, texts.size()));
        // The limit on wrong texts is the same for every language, while the floor for repairs
        // differs. A detector that grows bolder may raise the repaired share, but it must not pay
        // for that with texts that are sure and wrong.
        EXPECT_LE(Percent(count.wrong, texts.size()), 1.0);
        EXPECT_GE(Percent(count.repaired, texts.size()), c.repaired);
    }
}

// The other side of the measurement: here the right answer is not to be sure. Tuning the detector
// for more repairs has to be weighed against this test.
TEST(DetectCodePage, LeavesCorrectLatin1TextsAlone)
{
    const std::pair<const char*, const std::vector<std::string>*> cases[] = {
        {"French", &kFrench},         {"German", &kGerman}, {"Spanish", &kSpanish},
        {"Portuguese", &kPortuguese}, {"Nordic", &kNordic},
    };
    for (const auto& [language, words] : cases) {
        SCOPED_TRACE(language);
        // There is no filter as in the mojibake test. Entries in plain ASCII such as "hiver" stay
        // in, and the detector must not be sure of those either.
        const std::vector<std::string> texts = Phrases(*words, kTableSize);
        std::size_t repaired = 0;
        for (const std::string& text : texts) {
            const CodePageGuess guess = DetectCodePage(EncodeIn(text, "ISO-8859-1"));
            // Any sure verdict counts as a repair here, whatever code page it names, since these
            // texts are already right.
            if (guess.sure) {
                ++repaired;
                // ADD_FAILURE does not end the test, so one run lists every text taken wrongly,
                // with both scores to show how clear the mistake was. A single such text is enough
                // to fail.
                ADD_FAILURE() << "\"" << text << "\" taken for " << CodePageName(guess.page) << ": \"" << guess.text
                              << "\" (" << guess.score << " against " << guess.latin1Score << ")";
            }
        }
        std::printf("%-22s %zu texts: %.1f %% repaired\n", language, texts.size(), Percent(repaired, texts.size()));
        EXPECT_LE(Percent(repaired, texts.size()), 1.0);
    }
}

TEST(CodePage, NamesFindTheirCodePage)
{
    // The list comes from the library, so a code page added to CodePages() is checked here without
    // a change to the test: the name it prints must lead back to it.
    for (const CodePage page : CodePages()) {
        SCOPED_TRACE(CodePageName(page));
        EXPECT_EQ(FindCodePage(CodePageName(page)), page);
    }
    // Other spellings differ in case, in hyphens and underscores or in the prefix. Some name a
    // relative of the code page they lead to: GB2312 is a subset of GBK, and cp949 extends EUC-KR.
    const std::pair<const char*, CodePage> aliases[] = {
        {"windows-1251", CodePage::CP1251}, {"koi8r", CodePage::KOI8R},   {"SJIS", CodePage::ShiftJIS},
        {"shift_jis", CodePage::ShiftJIS},  {"cp949", CodePage::EUCKR},   {"GB2312", CodePage::GBK},
        {"big5", CodePage::Big5},           {"latin1", CodePage::Latin1}, {"ISO8859-1", CodePage::Latin1},
    };
    for (const auto& [name, page] : aliases)
        EXPECT_EQ(FindCodePage(name), page) << name;
    // Near misses must find nothing. "iso-8859-15" begins with the whole of "iso-8859-1", so a
    // match on the beginning would be wrong, and "-" has nothing left once the separators are
    // ignored.
    for (const char* unknown : {"", "-", "utf-8", "cp1253", "iso-8859-15"})
        EXPECT_EQ(FindCodePage(unknown), std::nullopt) << unknown;
}

TEST(CodePage, ReadsBytesThroughIconv)
{
    struct Case {
        const char* name;
        Bytes bytes;
        CodePage page;
        // No value means that the bytes cannot be read in the code page. That is not the same as
        // an empty text, which is what no bytes at all give.
        std::optional<std::string> text;
    };
    // The Shift-JIS rows draw a line between two kinds of damage. In 0x82 0x20 0x41 the lead byte
    // is followed by one that cannot be a trail byte, and the whole text is refused. In 0x82 0xA0
    // 0x82 the last lead byte merely has no partner, so it is dropped and "あ" remains.
    const Case cases[] = {
        {"Cyrillic", {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}, CodePage::CP1251, "Привет"},
        {"KOI8-R", {0xF0, 0xD2, 0xC9, 0xD7, 0xC5, 0xD4}, CodePage::KOI8R, "Привет"},
        {"every byte is ISO-8859-1", {0x80, 0xFF}, CodePage::Latin1, "\u0080\u00FF"},
        {"a byte that CP1251 leaves undefined", {0x41, 0x98}, CodePage::CP1251, std::nullopt},
        {"a Shift-JIS lead byte with a bad trail", {0x82, 0x20, 0x41}, CodePage::ShiftJIS, std::nullopt},
        {"0x5C is the backslash in Windows' Shift-JIS", {0x41, 0x5C, 0x82, 0xA0}, CodePage::ShiftJIS, "A\\あ"},
        {"a character cut off at the end", {0x82, 0xA0, 0x82}, CodePage::ShiftJIS, "あ"},
        {"GBK", {0xCE, 0xD2}, CodePage::GBK, "我"},
        {"nothing", {}, CodePage::Big5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadInCodePage(c.bytes, c.page), c.text);
    }
    // The text of an ISO-8859-1 field stands for its bytes.
    EXPECT_EQ(ReadLatin1TextInCodePage("\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2", CodePage::CP1251), "Привет");
    // Cyrillic letters lie above U+00FF and stand for no single byte, so there are no field bytes
    // to go back to and the answer is no text.
    EXPECT_EQ(ReadLatin1TextInCodePage("Привет", CodePage::CP1251), std::nullopt);
}

TEST(DetectCodePage, NeedsBytesAboveASCII)
{
    // ASCII bytes read alike in the candidates, so nothing speaks for a repair. The guess then
    // falls back to ISO-8859-1, not sure, with the text unchanged, and a caller can show
    // guess.text without looking at the verdict first.
    for (const std::string text : {"", "Hello, world", "AC/DC"}) {
        const CodePageGuess guess = DetectCodePage(FromText(text));
        EXPECT_EQ(guess.page, CodePage::Latin1);
        EXPECT_FALSE(guess.sure);
        EXPECT_EQ(guess.text, text);
    }
    // Not a text read as ISO-8859-1: nothing to detect.
    EXPECT_FALSE(DetectLatin1TextCodePage("Привет").sure);
}

TEST(DetectCodePage, TakesTypographicMarksForCP1252)
{
    // 0x92 and 0x93/0x94 are controls in ISO-8859-1: Windows wrote ’ “ ”.
    const CodePageGuess guess =
        DetectCodePage(Concat({FromText("Don"), {0x92}, FromText("t "), {0x93}, FromText("stop"), {0x94}}));
    EXPECT_TRUE(guess.sure);
    // CP1250 and CP1251 hold the same three marks at these bytes, so the right text alone would
    // not prove the choice. With no letter above ASCII to point elsewhere, CP1252 has to win.
    EXPECT_EQ(guess.page, CodePage::CP1252);
    EXPECT_EQ(guess.text, "Don’t “stop”");
}

TEST(DetectCodePage, ReadsTheTextOfALatin1Field)
{
    // Each character stands for the byte of the same number: U+00CF is 0xCF, which is П in CP1251.
    // The detector has to turn the text back into bytes before it can try the code pages.
    const CodePageGuess guess = DetectLatin1TextCodePage("\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2 \u00EC\u00E8\u00F0");
    EXPECT_TRUE(guess.sure);
    EXPECT_EQ(guess.page, CodePage::CP1251);
    EXPECT_EQ(guess.text, "Привет мир");
    // Being ahead is not enough: the chosen reading has to beat the ISO-8859-1 one by more than
    // kCodePageMargin.
    EXPECT_GT(guess.score - guess.latin1Score, kCodePageMargin);
}

TEST(ReadFrameText, ReadsLatin1FramesInTheCodePageOnly)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    // Four frames, one for each way to answer. The title and the user text are marked ISO-8859-1
    // but hold CP1251 bytes. The artist holds, as true UTF-16, the very characters that such a
    // title is misread as. The album is marked ISO-8859-1 and has 0x98, which CP1251 does not
    // define.
    WriteFile(file, Concat({ID3v2Builder(3)
                                .frame("TIT2", Concat({{0}, EncodeIn("Привет", "CP1251")}))
                                .frame("TXXX", MislabelledUserText("Мир", "Привет", "CP1251"))
                                .frame("TPE1", TextBody(kUtf16, "Ïðèâåò"))
                                .frame("TALB", Bytes{0, 0x41, 0x98})
                                .build(),
                            AudioFrames(4)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    const std::shared_ptr<FramesV2> frames = tag.FramesV2();
    // Fatal, because the items up to the fourth are dereferenced below. Item() counts from 1, in
    // the order the frames were built.
    ASSERT_EQ(frames->Count(), 4);

    const FrameText title = ReadFrameText(*frames->Item(1), CodePage::CP1251);
    EXPECT_EQ(title.texts, std::vector<std::string>{"Привет"});
    EXPECT_TRUE(title.readable);
    EXPECT_EQ(frames->Item(1)->Text(), "Ïðèâåò"); // the frame as the format reads it

    // A user text has two parts in the same encoding, and both must go through the code page;
    // converting just the value would leave the description as mojibake.
    const FrameText user = ReadFrameText(*frames->Item(2), CodePage::CP1251);
    EXPECT_EQ(user.description, "Мир");
    EXPECT_EQ(user.texts, std::vector<std::string>{"Привет"});

    // A Unicode frame means what it says.
    EXPECT_EQ(ReadFrameText(*frames->Item(3), CodePage::CP1251).texts, std::vector<std::string>{"Ïðèâåò"});

    // A byte the code page lacks keeps the text as ISO-8859-1 reads it.
    const FrameText unreadable = ReadFrameText(*frames->Item(4), CodePage::CP1251);
    // The fallback covers the text as a whole: 0x98 comes back as U+0098, and readable tells the
    // caller that this is not a reading in CP1251.
    EXPECT_FALSE(unreadable.readable);
    EXPECT_EQ(unreadable.texts, std::vector<std::string>{"A\u0098"});
}

} // namespace
} // namespace kestrel::test
