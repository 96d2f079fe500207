#include "main/messages.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "main/likeness.h"
#include "platform/platform.h"
#include "platform/unicode.h"
#include "status/status.h"

namespace qarvel {
namespace {

// Each text in the two forms standard output may take: Shift_JIS bytes,
// and UTF-8 for a terminal that shows it.
struct Text {
  const char* shiftJis;
  const char* utf8;
};

// A second line's text: Japanese in both forms, and English, which is
// ASCII and so the same in both. In it "%n" and "%k" stand for numbers,
// "%a" for the key argument, "%f" for the field name it asks for, "%c" for
// its letter at fault, "%l" for the title's field names, "%m" for the one
// named alike, "%r" for the system's reason.
struct Words {
  Text japanese;
  const char* english;
};

// The status lines, as they have always read.
constexpr Text kArgumentsMessage = {
    "-51:\x88\xF8\x90\x94\x83G\x83\x89\x81[\n",
    "-51:引数エラー\n"};
constexpr Text kMemorySettingMessage = {
    "-52:QARVEL_MEMORY\x90\xDD\x92\xE8\x83G\x83\x89\x81[[%s]\n",
    "-52:QARVEL_MEMORY設定エラー[%s]\n"};
constexpr Text kQuotingSettingMessage = {
    "-53:QARVEL_QUOTING\x90\xDD\x92\xE8\x83G\x83\x89\x81[[%s]\n",
    "-53:QARVEL_QUOTING設定エラー[%s]\n"};
constexpr Text kThreadsSettingMessage = {
    "-54:QARVEL_THREADS\x90\xDD\x92\xE8\x83G\x83\x89\x81[[%s]\n",
    "-54:QARVEL_THREADS設定エラー[%s]\n"};
constexpr Text kInputOpenMessage = {
    "-11:\x83" "C\x83\x93\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B"
    "\x83I\x81[\x83v\x83\x93\x83G\x83\x89\x81[[%s]\n",
    "-11:インプットファイルオープンエラー[%s]\n"};
constexpr Text kInputEncodingMessage = {
    "-17:\x83" "C\x83\x93\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B"
    "\x95\xB6\x8E\x9A\x83R\x81[\x83h\x83G\x83\x89\x81[[%s]\n",
    "-17:インプットファイル文字コードエラー[%s]\n"};
constexpr Text kTitleLineMessage = {
    "%d:\x83^\x83" "C\x83g\x83\x8B\x8Ds\x83`\x83" "F\x83" "b\x83N\x83G"
    "\x83\x89\x81[\n",
    "%d:タイトル行チェックエラー\n"};
constexpr Text kSortKeyMessage = {
    "%d:\x83\x5C\x81[\x83g\x88\xF8\x90\x94\x83`\x83" "F\x83" "b\x83N"
    "\x83G\x83\x89\x81[\n",
    "%d:ソート引数チェックエラー\n"};
constexpr Text kInputCheckMessage = {
    "%d:\x83" "C\x83\x93\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B"
    "\x83`\x83" "F\x83" "b\x83N\x83G\x83\x89\x81[\n",
    "%d:インプットファイルチェックエラー\n"};
constexpr Text kOutputExistsMessage = {
    "%d:\x83" "A\x83" "E\x83g\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83"
    "\x8B\x83`\x83" "F\x83" "b\x83N\x8A\xF9\x91\xB6\x8D\xDD[%s]\n",
    "%d:アウトプットファイルチェック既存在[%s]\n"};
constexpr Text kOutputOpenMessage = {
    "-21:\x83" "A\x83" "E\x83g\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83"
    "\x8B\x83I\x81[\x83v\x83\x93\x83G\x83\x89\x81[[%s]\n",
    "-21:アウトプットファイルオープンエラー[%s]\n"};
constexpr Text kOutputWriteMessage = {
    "-22:\x83" "A\x83" "E\x83g\x83v\x83" "b\x83g\x83t\x83@\x83" "C\x83"
    "\x8B\x8F\x91\x8D\x9E\x83G\x83\x89\x81[[%s]\n",
    "-22:アウトプットファイル書込エラー[%s]\n"};
constexpr Text kUsage1 = {
    "usage\x81" "Fqarvel input_file output_file {s|l|d|t}{U|D}\x83t\x83" "B\x81["
    "\x83\x8B\x83h\x96\xBC\x81" "E\x81" "E\n",
    "usage：qarvel input_file output_file {s|l|d|t}{U|D}フィールド名・・\n"};
constexpr Text kUsage2 = {
    "\x81@\x81@\x81@\x81@\x81@s\x81" "F\x95\xB6\x8E\x9A\x97\xF1\x81" "Al\x81" "F"
    "\x90\xAE\x90\x94\x81" "Ad\x81" "F\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\x81" "A"
    "t\x81" "F\x93\xFA\x95t\n",
    "　　　　　s：文字列、l：整数、d：浮動小数点、t：日付\n"};
constexpr Text kUsage3 = {
    "\x81@\x81@\x81@\x81@\x81@U\x81" "F\x8F\xB8\x8F\x87  \x81" "AD\x81"
    "F\x8D~\x8F\x87\n",
    "　　　　　U：昇順  、D：降順\n"};
constexpr Text kUsage4 = {
    "\n",
    "\n"};

// Where a name or a list is cut short.
constexpr Text kEllipsis = {"\x81" "c", "…"};

// The second lines.
constexpr Words kArgumentCountWords = {
    {"\x88\xF8\x90\x94\x82\xAA%n\x8C\xC2\x82\xC5\x82\xB7\x81" "B\x93\xFC\x97\xCD"
     "\x83t\x83@\x83" "C\x83\x8B\x81" "A\x8Fo\x97\xCD\x83t\x83@\x83" "C\x83\x8B"
     "\x81" "A\x83L\x81[1\x8C\xC2\x88\xC8\x8F\xE3\x82\xCC\x81" "A3\x8C\xC2\x88\xC8"
     "\x8F\xE3\x82\xCC\x88\xF8\x90\x94\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82"
     "\xAD\x82\xBE\x82\xB3\x82\xA2",
     "引数が%n個です。入力ファイル、出力ファイル、キー1個以上の、3個以上の"
     "引数を指定してください"},
    "%n arguments given: give the input file, the output file and at least "
    "one key"};
constexpr Words kMemoryNotASizeWords = {
    {"QARVEL_MEMORY\x82\xCD\x83o\x83" "C\x83g\x90\x94\x82\xC5\x8Ew\x92\xE8\x82\xB5"
     "\x82\xDC\x82\xB7\x81" "B\x90\xAE\x90\x94\x82\xCC\x82\xA0\x82\xC6\x82\xC9K"
     "\x81" "AM\x81" "AG\x81" "AT\x82\xF0\x95t\x82\xAF\x82\xE7\x82\xEA\x82\xDC\x82"
     "\xB7\x81i\x97\xE1\x81" "F256M\x81" "A2G\x81j",
     "QARVEL_MEMORYはバイト数で指定します。整数のあとにK、M、G"
     "、Tを付けられます（例：256M、2G）"},
    "QARVEL_MEMORY takes a number of bytes, with K, M, G or T after it if you "
    "like (256M, 2G)"};
constexpr Words kMemoryZeroWords = {
    {"QARVEL_MEMORY\x82\xC9" "0\x82\xCD\x8Ew\x92\xE8\x82\xC5\x82\xAB\x82\xDC\x82"
     "\xB9\x82\xF1\x81" "B256K\x88\xC8\x8F\xE3\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82"
     "\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81i256M\x81" "A2G\x82\xC8\x82\xC7\x81j",
     "QARVEL_MEMORYに0は指定できません。256K以上で指定してく"
     "ださい（256M、2Gなど）"},
    "QARVEL_MEMORY cannot be 0: give 256K or more (256M, 2G)"};
constexpr Words kMemoryAboveWords = {
    {"QARVEL_MEMORY\x82\xAA\x82\xB1\x82\xCC\x8B@\x8A" "B\x82\xCC\x83\x81\x83\x82"
     "\x83\x8A\x81i%n MiB\x81j\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82"
     "\xB7\x81" "B\x82\xBB\x82\xEA\x88\xC8\x89\xBA\x82\xC5\x8Ew\x92\xE8\x82\xB5"
     "\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
     "QARVEL_MEMORYがこの機械のメモリ（%n MiB）を超えていま"
     "す。それ以下で指定してください"},
    "QARVEL_MEMORY is more than the machine's memory (%n MiB): give that much "
    "or less"};
constexpr Words kQuotingWords = {
    {"QARVEL_QUOTING\x82\xCDon\x82\xA9off\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xDC\x82"
     "\xB7\x81i\x91\xE5\x95\xB6\x8E\x9A\x82\xE0\x89\xC2\x81j",
     "QARVEL_QUOTINGはonかoffで指定します（大文字も可）"},
    "QARVEL_QUOTING takes on or off, in either case"};
constexpr Words kThreadsWords = {
    {"QARVEL_THREADS\x82\xCD" "1\x88\xC8\x8F\xE3\x82\xCC\x90\xAE\x90\x94\x82\xC5"
     "\x8Ew\x92\xE8\x82\xB5\x82\xDC\x82\xB7\x81i1\x82\xC5\x83X\x83\x8C\x83" "b"
     "\x83h1\x96{\x81j",
     "QARVEL_THREADSは1以上の整数で指定します（1でスレッド1本）"},
    "QARVEL_THREADS takes a whole number, 1 or more (1 holds the run to one "
    "thread)"};
constexpr Words kInputOpenWords = {
    {"\x93\xFC\x97\xCD\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAF\x82\xDC\x82"
     "\xB9\x82\xF1\x81" "F%r",
     "入力ファイルを開けません：%r"},
    "cannot open the input file: %r"};
constexpr Words kNoDataWords = {
    {"\x93\xFC\x97\xCD\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x83" "f\x81[\x83^\x82\xAA"
     "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81i\x8B\xF3\x82\xCC\x83t\x83@\x83" "C"
     "\x83\x8B\x82\xA9\x81" "ACR\x82\xBE\x82\xAF\x82\xCC\x83t\x83@\x83" "C\x83\x8B"
     "\x82\xC5\x82\xB7\x81j",
     "入力ファイルにデータがありません（空のファイルか、CRだけのファイルです"
     "）"},
    "the input file holds no data: it is empty, or holds CR bytes alone"};
constexpr Words kEmptyTitleWords = {
    {"1\x8Ds\x96\xDA\x81i\x83^\x83" "C\x83g\x83\x8B\x8Ds\x81j\x82\xAA\x8B\xF3\x82"
     "\xC5\x82\xB7\x81" "B1\x8Ds\x96\xDA\x82\xC9\x83t\x83" "B\x81[\x83\x8B\x83h"
     "\x96\xBC\x82\xF0\x8F\x91\x82\xA2\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
     "1行目（タイトル行）が空です。1行目にフィールド名を書いてください"},
    "the first line (the title line) is empty: it must name the fields"};
constexpr Words kNulTitleWords = {
    {"1\x8Ds\x96\xDA\x82\xAANUL\x83o\x83" "C\x83g\x82\xC5\x8En\x82\xDC\x82\xE8\x81"
     "A\x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81" "BBOM\x82\xCC\x82\xC8\x82\xA2"
     "UTF-16\x82\xE2UTF-32\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCD\x81" "AShift_"
     "JIS\x81" "AUTF-8\x81" "ABOM\x95t\x82\xABUTF-16\x82\xC5\x95\xDB\x91\xB6\x82"
     "\xB5\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
     "1行目がNULバイトで始まり、読めません。BOMのないUTF-16やUT"
     "F-32のファイルは、Shift_JIS、UTF-8、BOM付きUTF-"
     "16で保存し直してください"},
    "the first line starts with a NUL byte and cannot be read: save a file in "
    "UTF-16 without its byte-order mark, or in UTF-32, again as Shift_JIS, "
    "UTF-8 or UTF-16 with the mark"};
constexpr Words kNoLineEndWords = {
    {"\x89\xFC\x8Ds\x81iLF\x81j\x82\xAA\x82\xC8\x82\xAD\x81" "A\x8Ds\x82\xAA" "CR"
     "\x82\xBE\x82\xAF\x82\xC5\x8B\xE6\x90\xD8\x82\xE7\x82\xEA\x82\xC4\x82\xA2\x82"
     "\xDC\x82\xB7\x81i\x8C\xC3\x82\xA2Mac\x82\xCC\x8C`\x8E\xAE\x81j\x81" "B\x91S"
     "\x91\xCC\x82\xAA" "1\x8Ds\x82\xCC\x83^\x83" "C\x83g\x83\x8B\x8Ds\x82\xC9\x82"
     "\xC8\x82\xE8\x81" "A\x83" "f\x81[\x83^\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82"
     "\xB9\x82\xF1\x81" "B\x89\xFC\x8Ds\x82\xF0" "CR LF\x82\xA9LF\x82\xC9\x82\xB5"
     "\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
     "改行（LF）がなく、行がCRだけで区切られています（古いMacの形式）。"
     "全体が1行のタイトル行になり、データがありません。改行をCR LFかLF"
     "にしてください"},
    "the input has no line end (LF), its lines end in CR alone (old Mac "
    "files): it reads as one title line and no data; make its line ends CR LF "
    "or LF"};
constexpr Words kTitleReadWords = {
    {"\x93\xFC\x97\xCD\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x93\xC7\x82\xDF\x82\xDC"
     "\x82\xB9\x82\xF1\x81" "F%r",
     "入力ファイルを読めません：%r"},
    "cannot read the input file: %r"};
constexpr Words kOddUtf16Words = {
    {"UTF-16\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x81i\x90\xE6\x93\xAA\x82\xAA" "FF F"
     "E\x82\xA9" "FE FF\x81j\x82\xC8\x82\xCC\x82\xC9\x81" "A\x83o\x83" "C\x83g\x90"
     "\x94\x82\xAA\x8A\xEF\x90\x94\x82\xC5\x82\xB7\x81i%n\x83o\x83" "C\x83g\x81j"
     "\x81" "B\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x93r\x92\x86\x82\xC5\x90\xD8\x82"
     "\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7",
     "UTF-16のファイル（先頭がFF FEかFE FF）なのに、バイト数が"
     "奇数です（%nバイト）。ファイルが途中で切れています"},
    "a UTF-16 file (it starts FF FE or FE FF) has an even number of bytes; "
    "this one has %n: it is cut short"};
constexpr Words kKeyFieldWords = {
    {"%n\x94\xD4\x96\xDA\x82\xCC\x88\xF8\x90\x94\x81u%a\x81v\x81" "F\x83^\x83" "C"
     "\x83g\x83\x8B\x8Ds\x82\xC9\x83t\x83" "B\x81[\x83\x8B\x83h\x81u%f\x81v\x82"
     "\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\x83^\x83" "C\x83g\x83"
     "\x8B\x8Ds\x82\xCC\x83t\x83" "B\x81[\x83\x8B\x83h\x81" "F%l",
     "%n番目の引数「%a」：タイトル行にフィールド「%f」がありません。タイ"
     "トル行のフィールド：%l"},
    "argument %n, \"%a\": the title line has no field \"%f\"; its fields: %l"};
constexpr Words kKeyFieldLikeWords = {
    {"%n\x94\xD4\x96\xDA\x82\xCC\x88\xF8\x90\x94\x81u%a\x81v\x81" "F\x83^\x83" "C"
     "\x83g\x83\x8B\x8Ds\x82\xC9\x83t\x83" "B\x81[\x83\x8B\x83h\x81u%f\x81v\x82"
     "\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\x81u%m\x81v\x82\xCC\x82"
     "\xB1\x82\xC6\x82\xC5\x82\xB7\x82\xA9\x81i\x91\xE5\x95\xB6\x8E\x9A\x81" "E"
     "\x8F\xAC\x95\xB6\x8E\x9A\x82\xA9\x91S\x8Ap\x81" "E\x94\xBC\x8Ap\x82\xAA\x88"
     "\xE1\x82\xA2\x82\xDC\x82\xB7\x81j\x81" "B\x83^\x83" "C\x83g\x83\x8B\x8Ds\x82"
     "\xCC\x83t\x83" "B\x81[\x83\x8B\x83h\x81" "F%l",
     "%n番目の引数「%a」：タイトル行にフィールド「%f」がありません。「%"
     "m」のことですか（大文字・小文字か全角・半角が違います）。タイトル行のフ"
     "ィールド：%l"},
    "argument %n, \"%a\": the title line has no field \"%f\"; did you mean "
    "\"%m\" (it differs in case or width)? its fields: %l"};
constexpr Words kKeyShortWords = {
    {"%n\x94\xD4\x96\xDA\x82\xCC\x88\xF8\x90\x94\x81u%a\x81v\x82\xAA\x92Z\x82\xB7"
     "\x82\xAC\x82\xDC\x82\xB7\x81" "B\x83L\x81[\x82\xCD\x8C^\x82\xCC\x95\xB6\x8E"
     "\x9A\x81" "A\x8F\x87\x8F\x98\x82\xCC\x95\xB6\x8E\x9A\x81" "A\x83t\x83" "B"
     "\x81[\x83\x8B\x83h\x96\xBC\x82\xF0\x91\xB1\x82\xAF\x82\xC4\x8F\x91\x82\xAB"
     "\x82\xDC\x82\xB7\x81i\x97\xE1\x81" "FsUname\x81j",
     "%n番目の引数「%a」が短すぎます。キーは型の文字、順序の文字、フィール"
     "ド名を続けて書きます（例：sUname）"},
    "argument %n, \"%a\", is too short: a key is a type letter, an order "
    "letter and a field name, written together (sUname)"};
constexpr Words kKeyTypeWords = {
    {"%n\x94\xD4\x96\xDA\x82\xCC\x88\xF8\x90\x94\x81u%a\x81v\x81" "F1\x95\xB6\x8E"
     "\x9A\x96\xDA\x82\xCC\x81u%c\x81v\x82\xCD\x8C^\x82\xCC\x95\xB6\x8E\x9A\x82"
     "\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\x8C^\x82\xCDs"
     "\x81i\x95\xB6\x8E\x9A\x97\xF1\x81j\x81" "Al\x81i\x90\xAE\x90\x94\x81j\x81" "A"
     "d\x81i\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\x81j\x81" "At\x81i\x93\xFA\x95t"
     "\x81j\x82\xCC\x82\xC7\x82\xEA\x82\xA9\x82\xC5\x82\xB7\x81i\x91\xE5\x95\xB6"
     "\x8E\x9A\x82\xE0\x89\xC2\x81j",
     "%n番目の引数「%a」：1文字目の「%c」は型の文字ではありません。型は"
     "s（文字列）、l（整数）、d（浮動小数点）、t（日付）のどれかです（大文"
     "字も可）"},
    "argument %n, \"%a\": its first letter, \"%c\", is no type letter; a type "
    "is s (text), l (integer), d (real) or t (date), in either case"};
constexpr Words kKeyOrderWords = {
    {"%n\x94\xD4\x96\xDA\x82\xCC\x88\xF8\x90\x94\x81u%a\x81v\x81" "F2\x95\xB6\x8E"
     "\x9A\x96\xDA\x82\xCC\x81u%c\x81v\x82\xCD\x8F\x87\x8F\x98\x82\xCC\x95\xB6\x8E"
     "\x9A\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\x8F\x87"
     "\x8F\x98\x82\xCDU\x81i\x8F\xB8\x8F\x87\x81j\x82\xA9" "D\x81i\x8D~\x8F\x87"
     "\x81j\x82\xC5\x82\xB7\x81i\x8F\xAC\x95\xB6\x8E\x9A\x82\xE0\x89\xC2\x81j",
     "%n番目の引数「%a」：2文字目の「%c」は順序の文字ではありません。順"
     "序はU（昇順）かD（降順）です（小文字も可）"},
    "argument %n, \"%a\": its second letter, \"%c\", is no order letter; an "
    "order is U (ascending) or D (descending), in either case"};
constexpr Words kKeyCountWords = {
    {"\x83L\x81[\x82\xAA%n\x8C\xC2\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2"
     "\x82\xDC\x82\xB7\x81" "B\x83L\x81[\x82\xCD%k\x8C\xC2\x82\xDC\x82\xC5\x82\xC5"
     "\x82\xB7",
     "キーが%n個指定されています。キーは%k個までです"},
    "%n keys given; there can be at most %k"};
constexpr Words kNoMemoryWords = {
    {"\x95K\x97v\x82\xC8\x83\x81\x83\x82\x83\x8A\x82\xF0\x8Am\x95\xDB\x82\xC5\x82"
     "\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B\x82\xD9\x82\xA9\x82\xCC\x83v\x83\x8D"
     "\x83O\x83\x89\x83\x80\x82\xF0\x95\xC2\x82\xB6\x82\xC4\x82\xA9\x82\xE7\x8E"
     "\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
     "必要なメモリを確保できません。ほかのプログラムを閉じてから実行してくださ"
     "い"},
    "the memory the run needs cannot be had: close other programs and try "
    "again"};
constexpr Words kReadWords = {
    {"\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82"
     "\xB5\x82\xBD\x81" "F%r",
     "読み込みに失敗しました：%r"},
    "a read failed: %r"};
constexpr Words kOutputExistsWords = {
    {"\x8Fo\x97\xCD\x90\xE6\x82\xC9\x82\xB7\x82\xC5\x82\xC9\x83t\x83@\x83" "C\x83"
     "\x8B\x82\xA9\x83t\x83H\x83\x8B\x83_\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7"
     "\x81" "B\x8F\xE3\x8F\x91\x82\xAB\x82\xCD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81"
     "B\x95\xCA\x82\xCC\x96\xBC\x91O\x82\xF0\x8Ew\x92\xE8\x82\xB7\x82\xE9\x82\xA9"
     "\x81" "A\x8F\xC1\x82\xB5\x82\xC4\x82\xA9\x82\xE7\x8E\xC0\x8Ds\x82\xB5\x82"
     "\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
     "出力先にすでにファイルかフォルダがあります。上書きはしません。別の名前を"
     "指定するか、消してから実行してください"},
    "something already exists at the output path, and qarvel never replaces "
    "it: give another name, or remove it first"};
constexpr Words kOutputOpenWords = {
    {"\x8Fo\x97\xCD\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82"
     "\xB9\x82\xF1\x81" "F%r",
     "出力ファイルを作れません：%r"},
    "cannot create the output file: %r"};
constexpr Words kOutputWriteWords = {
    {"\x8Fo\x97\xCD\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82"
     "\xDF\x82\xDC\x82\xB9\x82\xF1\x81" "F%r",
     "出力ファイルに書き込めません：%r"},
    "cannot write the output file: %r"};
constexpr Words kNoReasonWords = {
    {"\x8C\xB4\x88\xF6\x82\xCD\x95s\x96\xBE\x82\xC5\x82\xB7",
     "原因は不明です"},
    "the system gave no reason"};
constexpr Words kNotFoundWords = {
    {"\x83t\x83@\x83" "C\x83\x8B\x82\xA9\x83t\x83H\x83\x8B\x83_\x82\xAA\x82\xA0"
     "\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
     "ファイルかフォルダがありません"},
    "no such file or folder"};
constexpr Words kNotAFileWords = {
    {"\x83t\x83@\x83" "C\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9"
     "\x82\xF1\x81i\x83t\x83H\x83\x8B\x83_\x81" "A\x83p\x83" "C\x83v\x81" "A\x91"
     "\x95\x92u\x82\xC8\x82\xC7\x81j",
     "ファイルではありません（フォルダ、パイプ、装置など）"},
    "it is not a file (a folder, a pipe or a device)"};
constexpr Words kAccessDeniedWords = {
    {"\x83" "A\x83N\x83Z\x83X\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82"
     "\xB5\x82\xBD\x81i\x8C\xA0\x8C\xC0\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9"
     "\x82\xF1\x81j",
     "アクセスが拒否されました（権限がありません）"},
    "access denied"};
constexpr Words kInUseWords = {
    {"\x82\xD9\x82\xA9\x82\xCC\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xAA\x83t\x83@"
     "\x83" "C\x83\x8B\x82\xF0\x8Eg\x97p\x92\x86\x82\xC5\x82\xB7",
     "ほかのプログラムがファイルを使用中です"},
    "the file is in use by another program"};
constexpr Words kDiskFullWords = {
    {"\x83" "f\x83" "B\x83X\x83N\x82\xAA\x82\xA2\x82\xC1\x82\xCF\x82\xA2\x82\xC5"
     "\x82\xB7",
     "ディスクがいっぱいです"},
    "the disk is full"};
constexpr Words kTooLargeWords = {
    {"\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xCC\x8F\xE3"
     "\x8C\xC0\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB7",
     "ファイルの大きさの上限を超えます"},
    "the file would pass its size limit"};
constexpr Words kReadOnlyWords = {
    {"\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x83" "f\x83"
     "B\x83X\x83N\x82\xC5\x82\xB7\x81i\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x90\xEA\x97"
     "p\x81j",
     "書き込みできないディスクです（読み取り専用）"},
    "the disk is read-only"};
constexpr Words kPathTakenWords = {
    {"\x8E\xC0\x8Ds\x92\x86\x82\xC9\x8Fo\x97\xCD\x90\xE6\x82\xC9\x83t\x83@\x83" "C"
     "\x83\x8B\x82\xA9\x83t\x83H\x83\x8B\x83_\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82"
     "\xB5\x82\xBD",
     "実行中に出力先にファイルかフォルダができました"},
    "something appeared at the output path meanwhile"};
constexpr Words kSystemMemoryWords = {
    {"\x83V\x83X\x83" "e\x83\x80\x82\xCC\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB"
     "\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
     "システムのメモリが足りません"},
    "the system is out of memory"};
constexpr Words kBadNameWords = {
    {"\x83p\x83X\x96\xBC\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC"
     "\x82\xB9\x82\xF1",
     "パス名が正しくありません"},
    "the path is no valid name"};
constexpr Words kOtherReasonWords = {
    {"\x83V\x83X\x83" "e\x83\x80\x83G\x83\x89\x81[%n",
     "システムエラー%n"},
    "system error %n"};
constexpr Words kListSeparatorWords = {
    {"\x81" "A",
     "、"},
    ", "};

// The words of a key that names no field but is near one (Failure::Miss),
// and the mark that shows a line break in a heading (U+2193, 81 AB in
// Shift_JIS).
constexpr Text kLineBreakMark = {"\x81\xAB", "↓"};
constexpr Words kKeyFieldBlankWords = {
    {"%n\x94\xD4\x96\xDA\x82\xCC\x88\xF8\x90\x94\x81u%a\x81v\x81" "F\x83^\x83" "C"
     "\x83g\x83\x8B\x8Ds\x82\xC9\x83t\x83" "B\x81[\x83\x8B\x83h\x81u%f\x81v\x82\xAA"
     "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\x81u%m\x81v\x82\xCC\x82\xB1"
     "\x82\xC6\x82\xC5\x82\xB7\x82\xA9\x81i\x8B\xF3\x94\x92\x82\xAA\x88\xE1\x82\xA2"
     "\x82\xDC\x82\xB7\x81j\x81" "B\x8C\xA9\x8Fo\x82\xB5\x82\xC6\x93\xAF\x82\xB6\x8B"
     "\xF3\x94\x92\x82\xF0\x93\xFC\x82\xEA\x82\xC4\x83L\x81[\x91S\x91\xCC\x82\xF0\""
     "\"\x82\xC5\x88\xCD\x82\xDE\x82\xA9\x81" "A\x83V\x81[\x83g\x82\xCC\x8C\xA9\x8Fo"
     "\x82\xB5\x82\xF0\x92\xBC\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
     "%n番目の引数「%a」：タイトル行にフィールド「%f」がありません。「%"
     "m」のことですか（空白が違います）。見出しと同じ空白を入れてキー全体を"
     "\"\"で囲むか、シートの見出しを直してください"},
    "argument %n, \"%a\": the title line has no field \"%f\"; did you mean "
    "\"%m\" (it differs in blanks)? type the heading's blanks, the whole key "
    "in double quotes, or change the heading in the sheet"};
constexpr Words kKeyNameApartWords = {
    {"%n\x94\xD4\x96\xDA\x82\xCC\x88\xF8\x90\x94\x81u%a\x81v\x82\xC9\x83t\x83" "B"
     "\x81[\x83\x8B\x83h\x96\xBC\x82\xAA\x82\xC8\x82\xAD\x81" "A\x8E\x9F\x82\xCC\x88"
     "\xF8\x90\x94\x82\xAA\x81u%f\x81v\x82\xC5\x82\xB7\x81" "B\x8C^\x82\xC6\x8F\x87"
     "\x8F\x98\x82\xCC\x95\xB6\x8E\x9A\x82\xCC\x82\xA0\x82\xC6\x82\xC9\x8B\xF3\x94"
     "\x92\x82\xF0\x93\xFC\x82\xEA\x82\xB8\x81u%a%f\x81v\x82\xC6\x8F\x91\x82\xAD\x82"
     "\xA9\x81" "A\x83L\x81[\x91S\x91\xCC\x82\xF0\"\"\x82\xC5\x88\xCD\x82\xF1\x82"
     "\xC5\x82\xAD\x82\xBE\x82\xB3\x82\xA2",
     "%n番目の引数「%a」にフィールド名がなく、次の引数が「%f」です。型と"
     "順序の文字のあとに空白を入れず「%a%f」と書くか、キー全体を\"\"で"
     "囲んでください"},
    "argument %n, \"%a\", has no field name, and the next argument is \"%f\": "
    "write the key with no blank after its letters (%a%f), or the whole key in "
    "double quotes"};
constexpr Words kKeyColumnWords = {
    {"%n\x94\xD4\x96\xDA\x82\xCC\x88\xF8\x90\x94\x81u%a\x81v\x81" "F\x81u%f\x81v\x82"
     "\xCC\x97\xF1\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B\x83^\x83"
     "C\x83g\x83\x8B\x8Ds\x82\xCC\x83t\x83" "B\x81[\x83\x8B\x83h\x82\xCD%k\x8C\xC2"
     "\x82\xC5\x82\xB7\x81i#1\x82\xA9\x82\xE7#%k\x82\xDC\x82\xC5\x81j",
     "%n番目の引数「%a」：「%f」の列はありません。タイトル行のフィールド"
     "は%k個です（#1から#%kまで）"},
    "argument %n, \"%a\": there is no column %f; the title line has %k fields "
    "(#1 to #%k)"};

// The message of each status. No default: a status without a message
// does not compile.
Text messageText(Status status) {
  switch (status) {
    case SUCCESS: return {"", ""};
    case ERR_ARGUMENTS: return kArgumentsMessage;
    case ERR_MEMORY_SETTING: return kMemorySettingMessage;
    case ERR_QUOTING_SETTING: return kQuotingSettingMessage;
    case ERR_THREADS_SETTING: return kThreadsSettingMessage;
    case ERR_INPUT_OPEN: return kInputOpenMessage;
    case ERR_TITLE_LINE: return kTitleLineMessage;
    case ERR_INPUT_ENCODING: return kInputEncodingMessage;
    case ERR_KEY_FIELD:
    case ERR_KEY_FORMAT:
    case ERR_KEY_COUNT: return kSortKeyMessage;
    case ERR_LOAD_MEMORY:
    case ERR_READ: return kInputCheckMessage;
    case ERR_OUTPUT_EXISTS: return kOutputExistsMessage;
    case ERR_OUTPUT_OPEN: return kOutputOpenMessage;
    case ERR_OUTPUT_WRITE: return kOutputWriteMessage;
  }
  return kInputCheckMessage;  // a value that no step returns
}

// Whether the usage text follows the failure: where the arguments are at
// fault.
bool showsUsage(Status status) {
  return status == ERR_ARGUMENTS || status == ERR_KEY_FIELD || status == ERR_KEY_FORMAT ||
         status == ERR_KEY_COUNT;
}

// The words of the system's reason.
const Words& reasonWords(SystemFailure::Kind kind) {
  using Kind = SystemFailure::Kind;
  switch (kind) {
    case Kind::NONE: return kNoReasonWords;
    case Kind::NOT_FOUND: return kNotFoundWords;
    case Kind::NOT_A_FILE: return kNotAFileWords;
    case Kind::ACCESS_DENIED: return kAccessDeniedWords;
    case Kind::IN_USE: return kInUseWords;
    case Kind::DISK_FULL: return kDiskFullWords;
    case Kind::TOO_LARGE: return kTooLargeWords;
    case Kind::READ_ONLY: return kReadOnlyWords;
    case Kind::PATH_TAKEN: return kPathTakenWords;
    case Kind::NO_MEMORY: return kSystemMemoryWords;
    case Kind::BAD_NAME: return kBadNameWords;
    case Kind::OTHER: return kOtherReasonWords;
  }
  return kOtherReasonWords;
}

// The words of the title line's fault.
const Words& titleWords(TitleFault fault) {
  switch (fault) {
    case TitleFault::NONE:
    case TitleFault::NO_DATA: return kNoDataWords;
    case TitleFault::EMPTY: return kEmptyTitleWords;
    case TitleFault::STARTS_WITH_NUL: return kNulTitleWords;
    case TitleFault::NO_LINE_END: return kNoLineEndWords;
    case TitleFault::READ_FAILED: return kTitleReadWords;
  }
  return kEmptyTitleWords;
}

// The words of a QARVEL_MEMORY setting refused.
const Words& budgetWords(BudgetSetting setting) {
  switch (setting) {
    case BudgetSetting::TAKEN:
    case BudgetSetting::NOT_A_SIZE: return kMemoryNotASizeWords;
    case BudgetSetting::ZERO: return kMemoryZeroWords;
    case BudgetSetting::ABOVE_MEMORY: return kMemoryAboveWords;
  }
  return kMemoryNotASizeWords;
}

// What fills a second line's words.
struct Values {
  int64_t number = 0;           // %n
  int64_t limit = 0;            // %k
  std::string_view argument;    // %a, as Argument::path holds it
  std::string_view name;        // %f, likewise
  std::string_view letter;      // %c, likewise
  const TitleFields* title = nullptr;  // %l
  std::string_view like;        // %m, as the input holds it
  SystemFailure system;         // %r
};

// The most bytes of a name shown, and of the title's names together.
constexpr size_t kNameShown = 60;
constexpr size_t kNamesShown = 100;

// The length of the character that starts `text`, in `form`: UTF-8, or
// Shift_JIS bytes; 1 where no character starts there.
size_t characterLength(std::string_view text, TextForm form) {
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  if (form == TextForm::UTF8) {
    length = std::max<size_t>(utf8SequenceLength(lead), 1);
  } else if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
    length = 2;
  }
  return std::min(length, text.size());
}

// Gathers message texts for `out`, so that a message and the usage text go
// out in few writes, whatever the length of the path they name.
class Printer {
 public:
  Printer(OutputFile& out, TextForm form) : out_(out), form_(form) {}
  ~Printer() { flush(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Appends a status line's text in the printer's form: "%d" becomes
  // `code` in decimal, "%s" `path` as a message shows it, and each "\n"
  // CR LF.
  void format(const Text& text, int32_t code, const char* path) {
    const char* format = form_ == TextForm::UTF8 ? text.utf8 : text.shiftJis;
    for (const char* p = format; *p != '\0'; ++p) {
      if (p[0] == '%' && p[1] == 'd') {
        putNumber(code);
        ++p;
      } else if (p[0] == '%' && p[1] == 's') {
        for (char c : pathForMessage(path, form_)) put(c);
        ++p;
      } else {
        putByte(p[0]);
      }
    }
  }

  // Appends `words` in `language` and the printer's form, filled from
  // `values`, as one line.
  void line(const Words& words, Language language, const Values& values) {
    fill(words, language, values);
    putByte('\n');
  }

  // Appends the usage text.
  void usage() {
    for (const Text& line : {kUsage1, kUsage2, kUsage3, kUsage4}) format(line, 0, "");
  }

 private:
  void fill(const Words& words, Language language, const Values& values) {
    const char* text = language == Language::ENGLISH ? words.english
                       : form_ == TextForm::UTF8     ? words.japanese.utf8
                                                     : words.japanese.shiftJis;
    for (const char* p = text; *p != '\0'; ++p) {
      if (p[0] != '%' || p[1] == '\0') {
        put(p[0]);
        continue;
      }
      switch (*++p) {
        case 'n': putNumber(values.number); break;
        case 'k': putNumber(values.limit); break;
        case 'a': putCut(pathForMessage(std::string(values.argument).c_str(), form_), kNameShown); break;
        case 'f': putCut(pathForMessage(std::string(values.name).c_str(), form_), kNameShown); break;
        case 'c': putCut(pathForMessage(std::string(values.letter).c_str(), form_), kNameShown); break;
        case 'm': putCut(inputTextForMessage(values.like, form_), kNameShown); break;
        case 'l': putNames(*values.title, language); break;
        case 'r': {
          Values reason;
          reason.number = values.system.code;
          fill(reasonWords(values.system.kind), language, reason);
          break;
        }
        default: put('%'); put(*p); break;
      }
    }
  }

  // Appends `text` (in the printer's form), at most `most` bytes of it in
  // whole characters and an ellipsis where it is cut, so that the line
  // stays one: a line break (LF, CR LF or CR) shows as kLineBreakMark, as a
  // heading of two lines in its cell has one, and any other control
  // character as a blank.
  void putCut(std::string_view text, size_t most) {
    size_t shown = 0;
    while (shown < text.size()) {
      const size_t length = characterLength(text.substr(shown), form_);
      if (shown + length > most) {
        putText(kEllipsis);
        return;
      }
      for (size_t i = shown; i < shown + length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (byte == '\r' || byte == '\n') {
          putText(kLineBreakMark);
        } else {
          put(byte < 0x20 || byte == 0x7F ? ' ' : text[i]);
        }
      }
      shown += length;
    }
  }

  // Appends the names of `title`, the first ones that fit kNamesShown
  // bytes, and an ellipsis for the rest.
  void putNames(const TitleFields& title, Language language) {
    size_t used = 0;
    for (size_t f = 0; f < title.size(); ++f) {
      const std::string name = inputTextForMessage(title[f], form_);
      const size_t length = std::min(name.size(), kNameShown);
      if (f > 0 && used + length > kNamesShown) {
        putText(kEllipsis);
        return;
      }
      if (f > 0) fill(kListSeparatorWords, language, {});
      putCut(name, kNameShown);
      used += length + 2;
    }
  }

  void putText(const Text& text) {
    for (const char* p = form_ == TextForm::UTF8 ? text.utf8 : text.shiftJis; *p != '\0'; ++p) {
      put(*p);
    }
  }

  // A byte of a text, "\n" as CR LF.
  void putByte(char c) {
    if (c == '\n') put('\r');
    put(c);
  }

  void put(char c) {
    if (used_ == sizeof buffer_) flushWholeCharacters();
    buffer_[used_++] = c;
  }

  // Writes the buffer but for a character cut at its end, which stays: a
  // UTF-8 text goes out in whole characters.
  void flushWholeCharacters() {
    size_t keep = 0;
    if (form_ == TextForm::UTF8) {
      // Back over continuation bytes to the lead byte of the last character.
      while (keep < 4 && keep < used_ && (buffer_[used_ - 1 - keep] & 0xC0) == 0x80) ++keep;
      // A byte that starts no character goes out as it is.
      const size_t length =
          utf8SequenceLength(static_cast<unsigned char>(buffer_[used_ - 1 - keep]));
      keep = length > keep + 1 ? keep + 1 : 0;
    }
    used_ -= keep;
    flush();
    std::memmove(buffer_, buffer_ + sizeof buffer_ - keep, keep);
    used_ = keep;
  }

  void putNumber(int64_t value) {
    char digits[24];
    int n = 0;
    // Unsigned, so that the most negative value has a magnitude.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) put('-');
    while (n > 0) put(digits[--n]);
  }

  // A failed write is ignored: the run's status stands.
  void flush() {
    out_.write(buffer_, used_);
    used_ = 0;
  }

  OutputFile& out_;
  const TextForm form_;
  size_t used_ = 0;
  char buffer_[4096];
};

// The second line of `failure`: its words and what fills them.
void explain(const Failure& failure, Language language, Printer& printer) {
  Values values;
  values.system = failure.system;
  switch (failure.status) {
    case SUCCESS: return;
    case ERR_ARGUMENTS:
      values.number = static_cast<int64_t>(failure.count);
      return printer.line(kArgumentCountWords, language, values);
    case ERR_MEMORY_SETTING:
      values.number = static_cast<int64_t>(failure.machineMemory >> 20);
      return printer.line(budgetWords(failure.budget), language, values);
    case ERR_QUOTING_SETTING: return printer.line(kQuotingWords, language, values);
    case ERR_THREADS_SETTING: return printer.line(kThreadsWords, language, values);
    case ERR_INPUT_OPEN: return printer.line(kInputOpenWords, language, values);
    case ERR_TITLE_LINE: return printer.line(titleWords(failure.titleFault), language, values);
    case ERR_INPUT_ENCODING:
      values.number = failure.inputSize;
      return printer.line(kOddUtf16Words, language, values);
    case ERR_KEY_FIELD:
    case ERR_KEY_FORMAT:
    case ERR_KEY_COUNT: break;
    case ERR_LOAD_MEMORY: return printer.line(kNoMemoryWords, language, values);
    case ERR_READ: return printer.line(kReadWords, language, values);
    case ERR_OUTPUT_EXISTS: return printer.line(kOutputExistsWords, language, values);
    case ERR_OUTPUT_OPEN: return printer.line(kOutputOpenWords, language, values);
    case ERR_OUTPUT_WRITE: return printer.line(kOutputWriteWords, language, values);
  }
  // A key at fault.
  const std::string_view argument = failure.argument;
  values.number = static_cast<int64_t>(failure.position);
  values.argument = argument;
  if (failure.status == ERR_KEY_COUNT) {
    values.number = static_cast<int64_t>(failure.count);
    values.limit = KeyTable::kMaxKeys;
    return printer.line(kKeyCountWords, language, values);
  }
  if (failure.status == ERR_KEY_FORMAT) {
    if (failure.badLetter >= argument.size()) return printer.line(kKeyShortWords, language, values);
    // The whole character at fault, where it is not ASCII.
    const std::string_view rest = argument.substr(failure.badLetter);
    values.letter = rest.substr(0, characterLength(rest, TextForm::UTF8));
    return printer.line(failure.badLetter == 0 ? kKeyTypeWords : kKeyOrderWords, language,
                        values);
  }
  KeyLetters letters;
  values.name = readKeyLetters(argument, &letters) == SUCCESS ? argument.substr(letters.nameStart)
                                                               : std::string_view();
  values.title = failure.title;
  using Miss = Failure::Miss;
  if (failure.miss == Miss::NAME_APART) {
    values.name = failure.nextArgument;
    return printer.line(kKeyNameApartWords, language, values);
  }
  if (failure.miss == Miss::PAST_TITLE && failure.title != nullptr) {
    values.limit = static_cast<int64_t>(failure.title->size());
    return printer.line(kKeyColumnWords, language, values);
  }
  if (failure.likeField && failure.title != nullptr) {
    values.like = (*failure.title)[*failure.likeField];
    return printer.line(failure.miss == Miss::BLANKS ? kKeyFieldBlankWords : kKeyFieldLikeWords,
                        language, values);
  }
  static const TitleFields kNoFields;
  if (values.title == nullptr) values.title = &kNoFields;
  printer.line(kKeyFieldWords, language, values);
}

class StandardOutputFile final : public OutputFile {
 public:
  bool write(const char* data, size_t n) override {
    writeStandardOutput(data, n);
    return true;
  }
};

}  // namespace

Failure keyFailure(Status status, const std::vector<Argument>& arguments, size_t index,
                   const TitleFields& title, size_t badLetter) {
  Failure failure(status);
  failure.count = arguments.size() - 2;
  failure.position = index + 1;
  failure.argument = arguments[index].path;
  failure.badLetter = badLetter;
  failure.title = &title;
  const Argument& key = arguments[index];
  // The letter at fault as the message shows the argument: its path form,
  // whose full-width letters may be longer than its text's.
  KeyLetters letters;
  if (status == ERR_KEY_FORMAT) readKeyLetters(key.path, &letters, &failure.badLetter);
  if (status != ERR_KEY_FIELD) return failure;

  // The name in each form the argument has.
  std::vector<std::string_view> names;
  for (const std::string* form : {&key.text, key.otherText ? &*key.otherText : nullptr}) {
    if (form != nullptr && readKeyLetters(*form, &letters) == SUCCESS) {
      names.push_back(std::string_view(*form).substr(letters.nameStart));
    }
  }
  if (names.empty()) return failure;
  using Miss = Failure::Miss;
  if (columnNumberOf(names[0])) {
    failure.miss = Miss::PAST_TITLE;
    return failure;
  }
  for (auto [alike, miss] : {std::pair(&likeNamedField, Miss::CASE_OR_WIDTH),
                             std::pair(&blankLikeField, Miss::BLANKS)}) {
    for (std::string_view name : names) {
      if (!failure.likeField) failure.likeField = alike(title, name);
    }
    if (failure.likeField) {
      failure.miss = miss;
      return failure;
    }
  }
  // "sU 氏名" unquoted: the letters alone, and the name as the next
  // argument.
  if (withoutBlanks(names[0]).empty() && index + 1 < arguments.size()) {
    const Argument& next = arguments[index + 1];
    const std::optional<std::string_view> otherName =
        next.otherText ? std::optional<std::string_view>(*next.otherText) : std::nullopt;
    if (fieldNamed(title, next.text, otherName) != 0) {
      failure.miss = Miss::NAME_APART;
      failure.nextArgument = next.path;
    }
  }
  return failure;
}


Status reportFailure(const Failure& failure, OutputFile& out, TextForm form, Language language) {
  Printer printer(out, form);
  printer.format(messageText(failure.status), failure.status, failure.path.c_str());
  explain(failure, language, printer);
  if (showsUsage(failure.status)) printer.usage();
  return failure.status;
}

Status reportFailure(const Failure& failure) {
  StandardOutputFile standardOutput;
  return reportFailure(failure, standardOutput, standardOutputForm(), userLanguage());
}

Status reportFailure(Status status, const char* path) {
  Failure failure(status, path);
  failure.system = lastSystemFailure();
  return reportFailure(failure);
}

}  // namespace qarvel
