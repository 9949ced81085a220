#include "codepage/LetterStatistics.h"

#include "codepage/Characters.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <utf8.h>

namespace kestrel::codepage {

namespace {

// Frequent letter pairs with an accented letter in French, German, Spanish,
// Portuguese, Italian, Catalan, Dutch and the Nordic languages (Icelandic
// too), lower case, one pair per word of the list.
constexpr std::string_view kWesternPairs =
    // é è ê ë (French, Spanish, Portuguese, Italian, Catalan, Dutch)
    "ée ét és éc ér én él ép ém éd éa éo ég éq év éb éf éi éj éu éz éh éx ré té dé lé né sé cé pé vé gé mé fé bé ié "
    "ué hé ué jé zé qé èr èn èt ès èc èl èm èv èd èg èq èz èa èo èi rè tè lè mè pè nè sè dè cè vè fè gè iè hè "
    "êt êm êv êc êl ên ês êr êa êi êe êx fê tê rê bê pê mê vê lê cê gê dê nê sê qê ël ëm ën ës ët ëe ëi ëo oë aë "
    "ië uë eë "
    // à â á ã ä å æ
    "àr às àt àn àl àm àc àd àg àp àv rà tà là dà cà và pà mà sà nà gà hà fà bà ât âg âc âm ân âl âr âs âp âb âi "
    "hâ tâ câ gâ râ lâ pâ bâ mâ vâ fâ dâ sâ ná ás án ár ál ám át ác ág áb áp ád áf áq ái áz áv áh ák áj áu ár áe "
    "áð rá tá dá lá má cá pá sá vá bá gá há já zá fá iá uá ñá lá ká ðá þá ão ãe ãs ãn ãm ãi ãa çã nã mã rã tã lã "
    "vã sã dã hã cã pã gã bã fã zã äc äd äf äg äh äl äm än är äs ät äu äk äp äv äi äb äj äy ää bä fä gä hä kä lä "
    "mä nä rä sä tä wä zä jä pä vä yä dä åb åd åf åg åk ål åm ån åp år ås åt åv åe åa åj bå då få gå hå kå lå må "
    "nå på rå så tå vå jå ål åk æl æn ær æt æk æg æv æd æb æs æm æf æp æi æj æð bæ fæ hæ kæ læ mæ næ ræ sæ tæ væ "
    "dæ gæ pæ jæ þæ "
    // î ï í ì
    "îl în ît îm îc îv îe aî oî nî cî dî fî gî rî tî ïs ïe ïv ïa ïo ïn ït ïq ïd aï oï uï ía ís ín íd ít íc íl ím "
    "ír íg ío íe íf íb ív íz íp ík íu íð íj rí tí dí lí fí mí ví sí ní cí pí bí gí aí eí oí uí hí zí ké kí ðí "
    "þí ìa ìe ìo ìn ìl ìs ìt rì dì lì pì sì tì vì cì "
    // ñ ç
    "ña ñe ñi ño ñu añ eñ iñ oñ uñ ça ço çu çõ çá çó çe çi nç rç aç eç iç oç uç lç "
    // ô ó ò ö ø õ
    "ôt ôl ôn ôm ôs ôr ôc ôi ôe ôa tô cô rô pô dô hô vô lô mô nô sô gô bô ón ós ór ól óm óg óc ód óp óv ót ób óf "
    "ói ók óð óa óe óx óz ió có só tó ró mó ló dó bó gó pó vó jó zó nó fó hó kó ðó þó ói òs òr òn òm òl òc òt "
    "òp òd òg òi òa òe cò rò tò dò pò lò mò sò vò nò gò öc öd öf ög öh öl öm ön ör ös öt ök öp öv öy öð öb öj "
    "ög öz öi öa öe öö bö fö gö hö kö lö mö nö rö sö tö wö zö jö pö vö yö dö þö öð øb ød øg øj øk øl øm øn ør "
    "øs øt øv øy øe øi øa øf øp bø dø fø gø hø kø lø mø nø rø sø tø vø jø pø øj õe õs õa õi õr nõ lõ rõ põ sõ "
    "tõ mõ bõ gõ çõ dõ "
    // û ú ù ü ÿ
    "ût ûr ûl ûm ûs ûc ûe ûa oû aû dû fû mû sû jû bû cû ús ún úl úm út úa úb úc úd úg úr úe úi úo úp úv úz úf "
    "úk úð új rú tú mú lú cú pú sú nú dú bú gú jú hú iú aú fú zú kú ðú þú ùa ùe où üb üc üd üf üg üh ül üm ün "
    "ür üs üt üz ük üp üe üi üa üj bü dü fü gü hü kü lü mü nü rü sü tü wü zü pü gü üe üy ÿa ÿe oÿ aÿ uÿ "
    // ß ð þ ý
    "ße ßi ßt ßl ßb ßc ßg ßh ßk ßm ßn ßs ßw ßz aß eß iß oß uß äß üß öß ða ði ðu ðs ðr ðm ðl ðn ðk ðj ðb ðd ðf "
    "ðg ðh ðv ðe ðí ðu ðó ðj að eð ið uð óð áð íð úð æð öð yð ýð þa þe þi þo þó þú þý þr þv þj þö þá þí þæ ýr "
    "ýs ýn ýj ýk ýt ýð ýl ým ýb ýf ýg ýp ný bý dý fý hý lý mý rý sý tý vý þý ký gý "
    // the accented letters that begin words (_ is the edge of a word)
    "_é _è _ê _à _â _á _í _ó _ú _ô _î _ö _ä _ü _å _æ _ø _þ _ç "
    // and those that end them
    "é_ è_ à_ ù_ ó_ á_ í_ ú_ ê_ ô_ ö_ ä_ ø_ å_ ß_ ð_ ý_ ü_ æ_ ì_ ò_ ã_ û_ ï_ ë_ î_";

// CP1252 adds œ, š and ž to the western letters.
constexpr std::string_view kCP1252Pairs = "œu œi œn œd œt cœ sœ bœ mœ nœ vœ ša še ši šo šu ža že ži žo žu";

// Frequent letter pairs with a letter outside ASCII in Polish, Czech,
// Slovak, Slovenian, Croatian, Hungarian and Romanian.
constexpr std::string_view kCentralPairs =
    // Polish
    "ął ąc ąd ąg ąż ąs ąt ąz ąk ąp ąb ąm ąś bą dą gą są tą wą zą cą ją lą mą ną pą rą ią ęb ęc ęd ęg ęk ęs ęt ęz "
    "ęp ęł ęm ęn ęś ęż dę gę kę mę nę pę rę sę tę wę ię zę cę ję łę bę ść śc śl śm śn śp śr św św śi śb śk ść aś "
    "eś iś oś uś yś ąś ęś ćw ćm ćp ćs ać eć ić uć yć oć ąć ęć ła łe ło łu ły łą łę łó łk łb łn łs łt łw łz łc "
    "łd łg łm łp łr łś łż łć ał eł ił oł uł ył ął ęł bł gł kł pł sł wł zł mł dł fł cł ńc ńs ńk ńm ńd ńt ńb ńg "
    "ńp ńw ńz ań eń iń oń uń yń ęń ąń ów ój ół ór ód óg ók óż ós ót ób óc óz óm ón óp óś ó ró dó pó kó mó só tó "
    "wó zó bó gó jó łó ló nó có hó źd źl źn źr źw źm źc aź eź iź oź uź yź ęź ąź ża że ży żo żu żą żę żn żs żd "
    "żk żl żm żw żb żc żg żp żt aż eż iż oż uż yż ęż ąż óż wż "
    // Czech and Slovak
    "ře ři ří řá řa řu řk řs řt řo řc řd řm řn řv řb řz př tř dř kř hř bř vř zř mř oř eř ař uř ěř íř ář úř "
    "ča če či čí čá čk čn čt čs čl čo ču čň čm čr čv čb čp čc ač eč ič oč uč yč íč ěč áč nč rč lč šč ůč ýč ěl "
    "ěj ěk ěm ěn ěs ět ěz ěc ěd ěř ěš ěž ěv ěl ěh bě dě mě ně pě tě vě še ši ší šá ša šk šl šn št šť šu šo šp "
    "šv šm šc šé šě aš eš iš oš uš yš íš ěš ůš áš éš rš lš nš že ži ží žá ža žn žk žd žl žu žo žb žs žc žv žm "
    "žé žě ež iž až už ož yž íž áž ěž ůž ýž rž lž nž dž ýc ým ýš ýt ýv ýh ýr ýz ýn ýk ýl ýd ýb ýp ýs ýj ými bý "
    "dý hý lý mý ný rý sý tý vý ký zý cý pý čý ří ší ží cí ní tí dí bí lí mí pí sí ví zí hí čí ťí ďí ác ál ám án "
    "ár ás át áv áz áh ád ák áj áb áč áš ář áž bá dá há ká lá má ná pá rá sá tá vá zá čá řá šá žá cá já ém ér ét "
    "él én és ék éh ép éž éč éš éd év éz ého bé dé hé ké lé mé né pé ré sé té vé zé čé žé šé cé ůž ůl ům ův ůj "
    "ůs ůz ůd ůt ůr ůh ůk dů sů vů mů ků bů lů hů tů pů zů ůn úp úč úd úl ún úr ús út úz úh úk úv úc úm ňa ňo ňu "
    "ňk ňe ňm ňs ňt aň eň iň oň uň ůň áň íň ýň ťa ťo ťu ťk ťe ťm ať eť iť oť uť áť íť šť ďa ďo ďu ďm ďt ďe áď "
    "eď iď oď uď ěď óc ód ók ól óm ón óp ór ós ót óz ľa ľo ľu ľk ľn ľs ľt ľu ľi ľú aľ eľ iľ oľ uľ ĺb ĺž ĺk ĺt dĺ "
    "hĺ lĺ vĺ žĺ ôl ôr ôs ôv ôž ôj ôt ôd bô dô kô mô pô vô hô sô ŕk ŕt ŕn ŕš ŕz ŕd ŕc vŕ tŕ sŕ zŕ ät äs äk äť "
    "äz ät mä pä vä "
    // Hungarian
    "ől ős ők őr őt ői őd őn őv ög ők ző lő kő vő tő rő nő dő ső fő mő hő gő ön öt ör ös öl ök öm öv öz ög öb "
    "öd öc ülö ük ül üg ür üt üz üs üv ün ügy bü fü gü kü lü mü rü sü tü vü zü űz űl űn űs űr űt űk űv ű "
    "bű fű hű kű lű mű nű rű sű tű vű zű "
    // Romanian
    "ăr ăt ăs ăl ăm ăn ăc ăd ăp ăi ău ăz ăv ăb tă ră lă că dă să mă nă pă vă bă gă fă ză ţi ţa ţe ţă ţu ţâ ţo "
    "aţ eţ iţ uţ nţ rţ oţ âţ ăţ şi şa şe şt şu şo şc şă şn aş eş iş uş oş ăş âş rş nş ân âr ât âm âl âi âc ând "
    "ân în îm îl îi îş îţ îd îs cî pî tî "
    // the letters that begin words (_ is the edge of a word)
    "_ś _ż _ź _ł _č _ř _š _ž _ú _ó _ď _ť _í _é _á _ö _ő _ü _ű _î _ş _ţ _ć "
    // and those that end them
    "ń_ ć_ ś_ ą_ ę_ ł_ ż_ ź_ á_ é_ í_ ý_ ů_ ě_ ň_ č_ š_ ž_ ř_ ť_ ď_ ó_ ő_ ű_ ă_ ö_ ü_ ľ_ ú_ î_ ţ_ ş_";

// The 300 or so most frequent letter pairs of Russian (also common in the
// other languages of the Cyrillic code pages), and pairs of their letters
// і ї є ґ ў ј љ њ ћ ђ џ.
constexpr std::string_view kCyrillicPairs =
    "ст но то на ен ов ни ра во ко ал ро ре пр по ер ли ин ол ть ет го ан ле ор ва та ка од ос ел ом ки не ат ит "
    "ны да ак ес ог ло ль ми ла ск ве ма ди де ой ри ий ти си ча ич ся ую ая ое ые ым ых ем им ам ах из ез бы бо бе "
    "ба ру ры ду до дн ев ег ед еж ей ек ем еп ех ец еч еш ею ия иц ищ ию ке ко кр ку лю ля ме мн му мы ну ня об "
    "оп ох оч ош ощ пе пи пу са св се сл см сн со сп су сь те тр ту ты ув уд уж уз ул ум ун ур ус ут уч ха хо це "
    "чт че чи ша ше щи ъе ьн ье ью ья юб юд ют яв яз ям ян яс ят ав аг ад аж аз ай ам ап ар ас аш ая бл бр вв вг "
    "вд ви вл вн вп вр вс вт вы вь гл гн гр гу дв дл др ды дь ею жа же жи жн за зв зд зе зи зн зо ие ил им ио ир "
    "ис иш иэ ищ ка кл кт кс ла лк лн лс лу лы ль мл мо мп мя нд нн нс нт ны нь нк нч оа ов ои ол оз ож ою оя пл "
    "пы рд ре рк рм рн ру рт ры рь рш сб сж сс сх сч сю тк тл тн тв тс ть тю тя уг уе уж уй ук уп ух уш фи фо фа "
    "фе хи хр ци цы ча чн чу шк шл шн шо шь щё ща ще щу ъя ые ый ыл ым ын ып ыс ьб ьк ьм ьс ьш эт эк эл эн юр юс "
    "юч яд як ял яр ёж ён ёт ёр ём ёл ёк ес ёс лё мё нё пё рё сё тё шё жё чё дё вё бё ко гд "
    "бі ві ді зі кі лі мі ні пі рі сі ті ці ші хі іа ів ід ій ік іл ім ін ір іс іт іх ія ії її ці ва ва їх їй "
    "їз єт єм єш єю ює ає іє ґа ґе ґр ґу ље ња ње ћа ће ђе ђа џа џе ја је ји јо ју ај еј ој уј ўс ўл ўн аў оў "
    "еў "
    // the letters that begin words (_ is the edge of a word): not ъ, ы, ь
    "_а _б _в _г _д _е _ж _з _и _й _к _л _м _н _о _п _р _с _т _у _ф _х _ц _ч _ш _щ _э _ю _я _ё _і _ї _є _ґ _ј "
    "_љ _њ _ћ _ђ _џ _ў "
    // and those that end them
    "а_ б_ в_ г_ д_ е_ ж_ з_ и_ й_ к_ л_ м_ н_ о_ п_ р_ с_ т_ у_ х_ ц_ ч_ ш_ щ_ ъ_ ы_ ь_ ю_ я_ ё_ і_ ї_ є_ ј_ "
    "ћ_ ђ_ ў_";

// The most frequent characters of simplified Chinese, as GBK holds them.
constexpr std::string_view kSimplifiedHan =
    "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可她里后小么心多天"
    "而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三已老从动两长知民样现分将外但身些"
    "与高意进把法此实回二理美点月明其种声全工己话儿者向情部正名定女问力机给等几很业最间新什打便位因重被走电四第门相"
    "次东政海口使教西再平真听世气信北少关并内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立"
    "马命张活难神数件安表原车白应路期叫死常提感金何更反合放做系计或司利受光王果亲界及今京务制解各任至清物台象记边共"
    "风战干接它许八特觉望直服毛林题建南度统色字请交爱让认算论百吃义科怎元社术结六功指思非流每青管夫连远资队跟带花快"
    "条院变联言权往展该领传近留红治决周保达办运武半候七必城父强步完革深区即求品士转量空甚众技轻程告江语英基派满式李"
    "息写呢识极令黄德收脸钱党倒未持取设始版双历越史商千片容研像找友孩站广改议形委早房音火际则首单据导影失拿网香似斯"
    "专石若兵弟谁校读志飞观争究包组造落视济喜离虽坐集编宝谈府拉黑且随格尽剑讲布杀微怕母调局根曾准团段终乐切级克精哪"
    "官示冷域春夜秋冬雨云星梦歌曲唱恋伤泪吻醉酒湖河岸桥路灯窗雪冰火烟故乡朋愿永远幸福快乐忘记寂寞温柔等待思念";

// The same for traditional Chinese, as Big5 holds it.
constexpr std::string_view kTraditionalHan =
    "的一是不了人我在有他這中大來上國個到說們為子和你地出道也時年得就那要下以生會自著去之過家學對可她裡後小麼心多天"
    "而能好都然沒日於起還發成事只作當想看文無開手十用主行方又如前所本見經頭面公同三已老從動兩長知民樣現分將外但身些"
    "與高意進把法此實回二理美點月明其種聲全工己話兒者向情部正名定女問力機給等幾很業最間新什打便位因重被走電四第門相"
    "次東政海口使教西再平真聽世氣信北少關並內加化由卻代軍產入先山五太水萬市眼體別處總才場師書比住員九笑性通目華報立"
    "馬命張活難神數件安表原車白應路期叫死常提感金何更反合放做系計或司利受光王果親界及今京務制解各任至清物台象記邊共"
    "風戰乾接它許八特覺望直服毛林題建南度統色字請交愛讓認算論百吃義科怎元社術結六功指思非流每青管夫連遠資隊跟帶花快"
    "條院變聯言權往展該領傳近留紅治決周保達辦運武半候七必城父強步完革深區即求品士轉量空甚眾技輕程告江語英基派滿式李"
    "息寫呢識極令黃德收臉錢黨倒未持取設始版雙歷越史商千片容研像找友孩站廣改議形委早房音火際則首單據導影失拿網香似斯"
    "專石若兵弟誰校讀志飛觀爭究包組造落視濟喜離雖坐集編寶談府拉黑且隨格盡劍講布殺微怕母調局根曾準團段終樂切級克精哪"
    "官示冷域春夜秋冬雨雲星夢歌曲唱戀傷淚吻醉酒湖河岸橋路燈窗雪冰火煙故鄉朋願永遠幸福快樂忘記寂寞溫柔等待思念";

// The most frequent kanji of Japanese; kana count by their class.
constexpr std::string_view kJapaneseKanji =
    "日一国人年大十二本中長出三同時政事自行社見月分議後前民生連五発間対上部東者党地合市業内相方四定今回新場金員九入"
    "選立開手米力学問高代明実円関決子動京全目表戦経通外最言氏現理調体化田当八六約主題下首意法不来作性的要用制治度務"
    "強気小七成期公持野協取都和統以機平総加山思家話世受区領多県続進正安設保改数記院女初北午指権心界支第産結百派点教"
    "報済書府活原先共得解名交資予川向際査勝面委告軍文反元重近千考判認画海参売利組知案道信策集在件団別物側任引使求所"
    "次水半品昨論計死官増係感特情投示変打男基私各始島直両朝革価式確村提運終挙果西勢減台広容必応演電歳住争談能無再位"
    "置企真流格有疑口過局少放税検藤町常校料沢裁状工建語球営空職証土与急止送援供可役構木割聞身費付施切由説転食比難防"
    "補車優夫研収断井何南石足違消境神番規術護展態導鮮備宅害配副算視条幹独警宮究育席輸訪楽起万着乗店述残想線率病農州"
    "武声質念待試族象銀域助労例衛然早張映限親額監環験追審商葉義伝働形景落欧担好退準賞訴辺造英被株頭技低毎医復仕去姿"
    "味負閣韓渡失移差衆個門写評課末守若脳極種美岡影命含福蔵量望松非撃佐核観察整段横融型白深字答夜製票況音申様財港識"
    "注呼渉達良響阪帰針専推恋愛歌夢花空雪桜涙君僕心星風雨光";

// The most frequent Hangul syllables of Korean.
constexpr std::string_view kKoreanSyllables =
    "이의다는에가을를하고지기도리한서로사자대시아나어인일수정으해게라부구요그전주있스것들보내국제면연성만원거소비우상"
    "위니문장개화여모마오경신무관조방동중재학현세실분회치기당업결때러력선계생발영한민행미용산미적없간물유터속감공신"
    "말음명날남북길강심안불반잘통랑랑히데왜되된될할함했해서울사랑노래너나를우리별밤꿈눈물바람하늘마음처럼그대내가"
    "너의나의에서까지부터처럼같이보다지만는데으니까아요어요니다습니다였다었다한다된다된다좋은많은작은새로운마지막"
    "첫번째그리고그러나하지만또는및등년월일시분초원개명번째님씨군양께서에게한테께";

using Table = LetterStatistics;

std::u32string Points(std::string_view utf8)
{
    std::u32string points;
    utf8::utf8to32(utf8.begin(), utf8.end(), std::back_inserter(points));
    return points;
}

std::uint64_t PairKey(char32_t first, char32_t second)
{
    return (static_cast<std::uint64_t>(first) << 32) | second;
}

void AddPairs(Table& table, std::string_view list)
{
    const std::u32string points = Points(list);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i] != ' ' && points[i + 1] != ' ')
            table.pairs.insert(PairKey(points[i], points[i + 1]));
}

Table Alphabet(std::initializer_list<std::string_view> lists)
{
    Table table;
    for (std::string_view list : lists)
        AddPairs(table, list);
    return table;
}

Table Characters(std::string_view list)
{
    Table table;
    table.alphabetic = false;
    for (const char32_t c : Points(list))
        table.characters.insert(c);
    return table;
}

} // namespace

const LetterStatistics& StatisticsOf(CodePage page)
{
    static const std::array<Table, 9> tables = {
        Alphabet({kWesternPairs}),               // Latin1
        Alphabet({kCentralPairs}),               // CP1250
        Alphabet({kCyrillicPairs}),              // CP1251
        Alphabet({kWesternPairs, kCP1252Pairs}), // CP1252
        Alphabet({kCyrillicPairs}),              // KOI8R
        Characters(kJapaneseKanji),              // ShiftJIS
        Characters(kKoreanSyllables),            // EUCKR
        Characters(kSimplifiedHan),              // GBK
        Characters(kTraditionalHan),             // Big5
    };
    return tables[static_cast<std::size_t>(page) < tables.size() ? static_cast<std::size_t>(page) : 0];
}

bool LetterStatistics::frequentPair(char32_t first, char32_t second) const
{
    return pairs.contains(PairKey(Folded(first), Folded(second)));
}

} // namespace kestrel::codepage
