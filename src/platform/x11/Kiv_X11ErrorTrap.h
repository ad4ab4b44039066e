#pragma once
// The X errors of one display connection, taken around the calls that make
// them, so that none reaches the host's handler and no handler of ours stays
// installed.
//
// While any trap exists (on any thread) our process-wide error and IO error
// handlers are installed; the last trap to go puts back the ones found
// (unless someone installed others meanwhile). An error of a connection
// trapped on the calling thread is counted there; an IO error (the server
// went away) marks that connection lost; everything else goes to the
// handlers that were installed before. Traps nest.

struct _XDisplay;

namespace kiv {

class TX11ErrorTrap {
 public:
  // Lost is set when the connection breaks; it must outlive the trap.
  TX11ErrorTrap(_XDisplay* Display, bool& Lost);
  ~TX11ErrorTrap();
  TX11ErrorTrap(const TX11ErrorTrap&) = delete;
  TX11ErrorTrap& operator=(const TX11ErrorTrap&) = delete;

  // Whether an error arrived since the trap was made or last reset.
  bool Failed() const { return FErrors > 0; }
  // Takes the errors of earlier requests first (a round trip), so Failed()
  // tells about the requests that follow.
  void Reset();

  // The connection's IO exit handler (XSetIOErrorExitHandler, with the
  // connection's Lost flag as data): Xlib calls it after the IO error
  // handler; returning keeps the process alive, and Xlib ignores the dead
  // connection from then on.
  static void LoseConnection(_XDisplay* Display, void* Lost);

  // What the process-wide handlers do (Error is the XErrorEvent).
  static int HandleError(_XDisplay* Display, void* Error);
  static int HandleIOError(_XDisplay* Display);

 private:
  static TX11ErrorTrap* For(_XDisplay* Display);

  _XDisplay* FDisplay;
  bool& FLost;
  TX11ErrorTrap* FOuter;
  int FErrors = 0;
};

}  // namespace kiv
