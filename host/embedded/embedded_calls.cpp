// Calls of the embedded host: call scopes and their memory, errors, printed
// text, host functions for mexCallMATLAB, and the loader of module files.
#include <dlfcn.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <atomic>
#include <map>
#include <stdexcept>
#include <unordered_set>

#include "host/embedded/embedded_host.h"
#include "host/embedded/embedded_state.h"

namespace ehost {

long LiveArrays();

namespace {

// The open calls, innermost last. A call made through mexCallMATLAB adds one on top of its
// caller's.
std::vector<CallScope *> scopes;
// Blocks from mxCalloc that still belong to a call. Freeing a block or an array adopting it lowers
// the count, so outside any call it should be back where it was.
long liveBlocks = 0;
// Negative means no limit. A positive number counts down with the allocations that are let
// through, and at 0 mxCalloc returns null.
long allocationsLeft = -1;
bool echo = false;
// Text printed since the outermost call began, nested calls included; RunScoped cuts out each
// call's share.
std::string captured;
std::map<std::string, HostFunction> functions;
// Loaded modules by path. Entries are not removed, and a map does not move its elements, so the
// references LoadModule returns stay valid.
std::map<std::string, Module> modules;
// Pending until the outermost call ends, as a real host handles a Ctrl-C
// once control is back with it.
std::atomic<bool> interruptPending{false};

void ReleaseBlock(CallScope *scope, void *block) {
  scope->blocks.erase(block);
  std::free(block);
  --liveBlocks;
}

// The slots a call hands back: every slot it filled, when it filled all that
// were asked for (slot 0 may stay empty when at most one was), each with an
// array the call made.  The message of the first rule broken, or empty.
std::string CheckSlots(const std::string &who, const std::vector<mxArray *> &slots,
                       int outputCount) {
  // Needs the call's scope still open, because ownership is looked up in its arrays.
  std::unordered_set<mxArray *> seen;
  for (size_t k = 0; k < slots.size(); ++k) {
    std::string slot = std::to_string(k + 1);
    if (slots[k] == nullptr) {
      // With three outputs asked for, an empty second slot gives "output 2 of 3 was not assigned".
      // With none or one asked for, an empty slot is passed over.
      if (outputCount > 1 && k < static_cast<size_t>(outputCount))
        return who + ": output " + slot + " of " + std::to_string(outputCount) +
               " was not assigned";
      continue;
    }
    if (CurrentScope()->arrays.count(slots[k]) == 0)
      return "output " + slot + " holds an array that the call did not create";
    // The same array in two slots would end up with two owners and be destroyed twice.
    if (!seen.insert(slots[k]).second) return "output " + slot + " repeats an earlier output";
  }
  return "";
}

// Runs `body` as one call and collects what a caller needs to know of it.
// body fills the output slots; `who` names the callee in messages.
CallResult RunScoped(const std::string &who, int outputCount,
                     const std::function<void(std::vector<mxArray *> &)> &body) {
  CallResult result;
  // Text before this position belongs to an enclosing call and is left out of this result.
  size_t mark = captured.size();
  OpenScope();
  std::vector<mxArray *> slots;
  try {
    body(slots);
    result.ok = true;
  } catch (const HostError &error) {
    result.error = error.message;
    result.errorId = error.identifier;
  } catch (const std::exception &error) {
    // Under a real host this would take the whole process down.
    result.error = std::string("C++ exception escaped the module: ") + error.what();
  }
  if (result.ok) {
    // Runs before CloseScope, which removes the very records it checks. A broken rule turns a
    // normal return into a failed call.
    std::string broken = CheckSlots(who, slots, outputCount);
    if (!broken.empty()) {
      result.ok = false;
      result.error = broken;
    }
  }
  // Stays empty when the call failed, so CloseScope destroys whatever the module had put in its
  // slots.
  std::vector<mxArray *> keep;
  if (result.ok)
    for (mxArray *array : slots)
      if (array != nullptr) keep.push_back(array);
  CloseScope(keep);
  // Inside another call the kept arrays now belong to the outer scope, and owning pointers here
  // would destroy them a second time. Just the outermost call hands them to the result.
  if (result.ok && scopes.empty()) {
    result.outs.resize(slots.size());
    for (size_t k = 0; k < slots.size(); ++k) {
      // Slot 0 goes to out and outs[0] stays empty; Output hides the difference.
      if (k == 0) result.out.reset(slots[k]);
      else result.outs[k].reset(slots[k]);
    }
  }
  result.printed = captured.substr(mark);
  // The result already has its own copy of the text, so the buffer can be emptied here. Nested
  // calls must leave it, since the outer call's mark points into it.
  if (scopes.empty()) {
    captured.clear();
    interruptPending = false;
  }
  return result;
}

// "areasum" of ".../areasum.so".
std::string ModuleName(const std::string &path) {
  size_t start = path.find_last_of('/');
  start = start == std::string::npos ? 0 : start + 1;
  // Searched from after the last slash, so a dot in a folder name does not cut the name short.
  size_t end = path.find('.', start);
  return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The most values NaN makes, far beyond what a test asks for.
const double kMaxNaNValues = 16777216.0;

// A count given to NaN, taken only when it is a whole number (converting a
// NaN, an infinity or a huge value to size_t is undefined); a negative one
// gives 0, as in the hosts.
size_t NaNCount(const mxArray *array) {
  double count = mxGetScalar(array);
  // Written as a negated equality so that NaN, which equals nothing, is refused too. An infinity
  // equals its own floor and needs the second test.
  if (!(count == std::floor(count)) || std::isinf(count))
    mexErrMsgTxt("NaN: the counts must be whole numbers");
  if (count > kMaxNaNValues) mexErrMsgTxt("NaN: out of memory or dimension too large");
  return count < 0 ? 0 : static_cast<size_t>(count);
}

void BuiltinNaN(int, mxArray *outputs[], int inputCount, mxArray *inputs[]) {
  size_t rows = 1, columns = 1;
  if (inputCount == 2) {
    rows = NaNCount(inputs[0]);
    columns = NaNCount(inputs[1]);
    // Each count may pass alone while the product is too large: 5000 by 5000 gives 25000000, above
    // 16777216. Multiplying as doubles keeps the product from wrapping.
    if (static_cast<double>(rows) * static_cast<double>(columns) > kMaxNaNValues)
      mexErrMsgTxt("NaN: out of memory or dimension too large");
  } else if (inputCount != 0) {
    mexErrMsgTxt("NaN: takes no arguments or a row and a column count");
  }
  // The new array belongs to the scope mexCallMATLAB opened, which is what lets it pass as an
  // output there.
  outputs[0] = mxCreateDoubleMatrix(rows, columns, mxREAL);
  double *data = mxGetPr(outputs[0]);
  for (size_t i = 0; i < rows * columns; ++i) data[i] = std::numeric_limits<double>::quiet_NaN();
}

const HostFunction *FindFunction(const std::string &name) {
  auto found = functions.find(name);
  return found == functions.end() ? nullptr : &found->second;
}

void Dispatch(const std::string &name, int outputCount, mxArray *outputs[],
              int inputCount, mxArray *inputs[]);

void BuiltinFeval(int outputCount, mxArray *outputs[], int inputCount, mxArray *inputs[]) {
  if (inputCount < 1) mexErrMsgTxt("feval: no function given");
  std::string name;
  if (mxIsClass(inputs[0], "function_handle")) {
    name = inputs[0]->handleName;
  } else if (mxIsChar(inputs[0])) {
    // One more than the character count, for the terminator mxGetString writes.
    std::vector<char> text(mxGetN(inputs[0]) * mxGetM(inputs[0]) + 1);
    mxGetString(inputs[0], text.data(), text.size());
    name = text.data();
  } else {
    mexErrMsgTxt("feval: FUNC must be a string or function handle");
  }
  // The function itself is dropped from the inputs and the rest goes back through Dispatch, so a
  // handle to feval or to NaN works as well.
  Dispatch(name, outputCount, outputs, inputCount - 1, inputs + 1);
}

void Dispatch(const std::string &name, int outputCount, mxArray *outputs[],
              int inputCount, mxArray *inputs[]) {
  // A registered function named NaN takes precedence over the built-in one, whereas feval is
  // matched before the registered functions are looked at.
  if (name == "NaN" && FindFunction(name) == nullptr) {
    BuiltinNaN(outputCount, outputs, inputCount, inputs);
  } else if (name == "feval") {
    BuiltinFeval(outputCount, outputs, inputCount, inputs);
  } else if (const HostFunction *function = FindFunction(name)) {
    (*function)(outputCount, outputs, inputCount, inputs);
  } else {
    mexErrMsgTxt(("Undefined function '" + name + "'.").c_str());
  }
}

}  // namespace

// Null when no call is open; Track and mxCalloc depend on this to tell the two cases apart.
CallScope *CurrentScope() { return scopes.empty() ? nullptr : scopes.back(); }

void OpenScope() { scopes.push_back(new CallScope); }

void ForgetBlock() { --liveBlocks; }

// For broken rules of the host interface. It aborts instead of throwing, so RunScoped cannot turn
// it into an ordinary failed call.
[[noreturn]] void Fault(const std::string &what) {
  std::fprintf(stderr, "embedded host: %s\n", what.c_str());
  std::abort();
}

void RequestInterrupt() { interruptPending = true; }

const mxArray *CallResult::Output(size_t slot) const {
  if (slot == 0) return out.get();
  return slot < outs.size() ? outs[slot].get() : nullptr;
}

// Ends the innermost call. Arrays in keep survive and pass to the enclosing call if there is one,
// otherwise to whoever called; all other arrays and blocks of the scope are released.
void CloseScope(const std::vector<mxArray *> &keep) {
  CallScope *scope = scopes.back();
  // Popped first, so that CurrentScope below means the enclosing call.
  scopes.pop_back();
  for (mxArray *array : keep) {
    scope->arrays.erase(array);
    // Must come before the blocks are freed, or a kept array would point to released data.
    AdoptBlocks(scope, array);
    if (CallScope *outer = CurrentScope()) outer->arrays.insert(array);
  }
  // DestroyArray leaves a call block used as data alone, so the next loop frees it exactly once.
  for (mxArray *array : scope->arrays) DestroyArray(array);
  for (void *block : scope->blocks) std::free(block);
  liveBlocks -= static_cast<long>(scope->blocks.size());
  delete scope;
}

CallResult Call(const Module &module, const std::vector<const mxArray *> &inputs,
                int outputCount) {
  // The entry point takes a modifiable array of pointers, so it gets this copy and the caller's
  // list stays as it was. Inputs are not entered in the scope, hence closing the call does not
  // destroy them.
  std::vector<const mxArray *> in(inputs);
  return RunScoped(ModuleName(module.path), outputCount, [&](std::vector<mxArray *> &slots) {
    // As many slots as asked for, and one when none is: the hosts' plhs.
    slots.assign(outputCount > 1 ? outputCount : 1, nullptr);
    module.entry(outputCount, slots.data(), static_cast<int>(in.size()), in.data());
  });
}

// Runs test code as if inside a module. It has no output slots, so arrays the body leaves in its
// scope are destroyed at the end.
CallResult RunInCall(const std::function<void()> &body) {
  return RunScoped("", 0, [&](std::vector<mxArray *> &) { body(); });
}

void RegisterFunction(const std::string &name, HostFunction function) {
  functions[name] = std::move(function);
}
void UnregisterFunction(const std::string &name) { functions.erase(name); }
void SetEcho(bool on) { echo = on; }
void LimitAllocations(long successes) { allocationsLeft = successes; }

Counts CurrentCounts() {
  return Counts{liveBlocks, LiveArrays(), static_cast<long>(scopes.size())};
}

const Module &LoadModule(const std::string &path) {
  auto found = modules.find(path);
  if (found != modules.end()) return found->second;
  // RTLD_LOCAL keeps modules apart, as they export the same name mexFunction. RTLD_NOW makes an
  // unresolved function fail here and not in the middle of a call.
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  void *entry = dlsym(handle, "mexFunction");
  if (entry == nullptr) throw std::runtime_error(path + " has no mexFunction");
  Module module{path, reinterpret_cast<void (*)(int, mxArray *[], int, const mxArray *[])>(entry)};
  return modules.emplace(path, module).first->second;
}

const Module &LoadBuiltModule(const std::string &name) {
  // The environment variable wins over the folder fixed at build time.
  const char *folder = std::getenv("CURVETOOLS_MODULE_DIR");
#ifdef CURVETOOLS_MODULE_DIR
  if (folder == nullptr) folder = CURVETOOLS_MODULE_DIR;
#endif
  if (folder == nullptr) throw std::runtime_error("CURVETOOLS_MODULE_DIR is not set");
  return LoadModule(std::string(folder) + "/" + name + ".so");
}

}  // namespace ehost

using ehost::CallScope;
using ehost::CurrentScope;

extern "C" {

void *mxCalloc(size_t count, size_t elementSize) {
  CallScope *scope = CurrentScope();
  if (scope == nullptr) ehost::Fault("mxCalloc outside a call");
  // With a limit of 2, two calls succeed and the third gets null, which lets a test reach a
  // module's out-of-memory path.
  if (ehost::allocationsLeft == 0) return nullptr;
  if (elementSize != 0 && count > SIZE_MAX / elementSize) return nullptr;
  // Counted after the size check, so a request refused for its size uses up none of the allowance.
  if (ehost::allocationsLeft > 0) --ehost::allocationsLeft;
  void *block = std::calloc(count ? count : 1, elementSize ? elementSize : 1);
  if (block == nullptr) return nullptr;
  scope->blocks.insert(block);
  ++ehost::liveBlocks;
  return block;
}

void mxFree(void *block) {
  if (block == nullptr) return;
  // Searched from the innermost call outwards, since a block may come from an enclosing call. One
  // already freed, or adopted by an array, is in no scope and ends in the fault.
  for (auto scope = ehost::scopes.rbegin(); scope != ehost::scopes.rend(); ++scope) {
    if ((*scope)->blocks.count(block) != 0) {
      ehost::ReleaseBlock(*scope, block);
      return;
    }
  }
  ehost::Fault("mxFree of a block that is not live in any open call");
}

bool EmbeddedHostInterruptPending(void) { return ehost::interruptPending; }

int mexPrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the writing pass needs a copy of its own.
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return length;
  }
  // The extra character takes the terminator vsnprintf writes and is dropped again before the text
  // is stored.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  text.pop_back();
  ehost::captured += text;
  if (ehost::echo) std::fputs(text.c_str(), stdout);
  return length;
}

// Does not return: the exception unwinds the module's frames up to RunScoped, or first to
// mexCallMATLAB, which closes its scope and rethrows.
void mexErrMsgTxt(const char *message) { throw ehost::HostError{message, ""}; }

void mexErrMsgIdAndTxt(const char *identifier, const char *format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A failed format gives a length below 0; the error is then thrown with an empty message.
  std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(&text[0], text.size(), format, again);
  va_end(again);
  text.pop_back();
  throw ehost::HostError{text, identifier != nullptr ? identifier : ""};
}

int mexCallMATLAB(int outputCount, mxArray *outputs[], int inputCount, mxArray *inputs[],
                  const char *functionName) {
  std::string name(functionName);
  // At least one slot, because a function may fill outputs[0] even when no output was asked for.
  int slots = outputCount > 1 ? outputCount : 1;
  std::vector<mxArray *> results(slots, nullptr);
  ehost::OpenScope();
  try {
    ehost::Dispatch(name, outputCount, results.data(), inputCount, inputs);
    for (int i = 0; i < outputCount; ++i) {
      // Accepts just arrays made in this scope, so a function that returns one of its inputs as an
      // output is refused. The error is raised inside the try, so the scope is still closed.
      if (results[i] == nullptr || CurrentScope()->arrays.count(results[i]) == 0)
        mexErrMsgTxt((name + ": output argument not assigned").c_str());
    }
  } catch (...) {
    ehost::CloseScope({});
    throw;  // a failing host function ends the caller's call too
  }
  // The requested results move to the caller's scope. With outputCount 0, an array left in slot 0
  // is not kept and goes with the scope.
  ehost::CloseScope(std::vector<mxArray *>(results.begin(), results.begin() + outputCount));
  // Written only after success, so a failing function leaves the caller's slots untouched.
  for (int i = 0; i < outputCount; ++i) outputs[i] = results[i];
  return 0;
}

}  // extern "C"
