/*
 * Turns the arguments after the volume into a WriteOptions in one pass, left to right.
 * ReadWriteOptions sets the defaults, takes a leading struct as the info, then walks the name,
 * value pairs, with FindKeyword and ReadFlag decoding the values. Those two report a bad value by
 * returning false, and the caller picks the error to raise through FailCall.
 */
#include "modules/mincwrite/write_options.h"

#include "host/arguments.h"
#include "host/failure.h"
#include "mincio/minc_header.h"
#include "mincio/minc_volume_write.h"
#include "host/text_argument.h"
#include "modules/mincwrite/write_errors.h"
#include "modules/mincwrite/write_usage.h"

namespace curvetools {

namespace {

struct Keyword {
  const char *word;
  int32_t value;
};

const Keyword Formats[] = {{"MINC1", MincFormat1}, {"MINC2", MincFormat2}};
const Keyword DataTypes[] = {{"double", MincStoreDouble},
                             {"float", MincStoreFloat},
                             {"single", MincStoreFloat},
                             {"short", MincStoreShort},
                             {"int16", MincStoreShort}};

// N is deduced from the table, so a new entry needs no count; *found keeps its old value when
// nothing matches.
template <size_t N>
bool FindKeyword(const mxArray *value, const Keyword (&table)[N], int32_t *found) {
  char word[16];
  if (!CopyText(value, word, sizeof word)) return false;
  for (const Keyword &keyword : table) {
    if (SameWord(word, keyword.word)) {
      *found = keyword.value;
      return true;
    }
  }
  return false;
}

bool ReadFlag(const mxArray *value, bool *flag) {
  if (mxGetNumberOfElements(value) != 1) return false;
  if (mxIsLogical(value)) {
    *flag = mxGetLogicals(value)[0] != 0;
    return true;
  }
  if (!IsRealDoubleArray(value)) return false;
  double number = mxGetPr(value)[0];
  // NaN differs from both 0 and 1, so it is refused here just as 2 or 0.5 is.
  if (number != 0 && number != 1) return false;
  *flag = number == 1;
  return true;
}

}  // namespace

void ReadWriteOptions(int argumentCount, const mxArray *arguments[], WriteOptions *options) {
  options->info = options->like = nullptr;
  options->format = MincFormat2;
  options->storedType = MincStoreDouble;
  options->clobber = false;
  int first = 0;
  if (argumentCount > 0 && mxIsStruct(arguments[0])) {
    options->info = arguments[0];
    first = 1;
  }
  // Keeps arguments[k + 1] in range below: an info plus 'Format' alone leaves 2 - 1 = 1 argument
  // and fails.
  if ((argumentCount - first) % 2 != 0) FailCall(PrintWriteUsage, kWriteOptionPairs);
  for (int k = first; k < argumentCount; k += 2) {
    char name[16];
    if (!CopyText(arguments[k], name, sizeof name)) FailCall(PrintWriteUsage, kWriteUnknownOption);
    const mxArray *value = arguments[k + 1];
    if (SameWord(name, "Like")) {
      if (!mxIsStruct(value) && !IsText(value)) FailCall(PrintWriteUsage, kWriteBadTemplate);
      // One template per call: a second 'Like', or one beside an info struct, is refused, whereas
      // repeating another option overwrites the earlier value.
      if (options->like != nullptr || options->info != nullptr)
        FailCall(PrintWriteUsage, kWriteNoTemplate);
      options->like = value;
    } else if (SameWord(name, "Format")) {
      if (!FindKeyword(value, Formats, &options->format))
        FailCall(PrintWriteUsage, kWriteBadFormat);
    } else if (SameWord(name, "DataType")) {
      if (!FindKeyword(value, DataTypes, &options->storedType))
        FailCall(PrintWriteUsage, kWriteBadDataType);
    } else if (SameWord(name, "Clobber")) {
      if (!ReadFlag(value, &options->clobber)) FailCall(PrintWriteUsage, kWriteBadClobber);
    } else {
      FailCall(PrintWriteUsage, kWriteUnknownOption);
    }
  }
  // Reached with no arguments at all too, since zero passes the pair check and skips the loop.
  if (options->info == nullptr && options->like == nullptr)
    FailCall(PrintWriteUsage, kWriteNoTemplate);
}

}  // namespace curvetools
