/* A stand-in ALSA sequencer for containers without /dev/snd/seq, preloaded
 * into a host that will not start its engine without one. Every call on the
 * handle succeeds and nothing ever arrives: one client, no peers, no events.
 * Build: cc -shared -fPIC -o seq-standin.so seq-standin.c */
#include <alsa/asoundlib.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

/* The ALSA header leaves this struct opaque, so it can have its own fields here. They do not match
   the library's layout: a function that looks inside the handle has to be defined here too. */
struct _snd_seq {
  /* The write end has to stay open as well, although nothing is written to it: with it closed,
     poll() would report a hang-up on the read end. */
  int pipe_fds[2]; /* a read end that never becomes readable, for poll() */
  int next_port;
};

/* One handle for the whole process; -1 marks the pipe as not yet made. */
static struct _snd_seq standin = {{-1, -1}, 0};

/* The first open makes the pipe, later ones reuse it and hand out the same handle. The mode is
   ignored, so a blocking open behaves like a non-blocking one. */
int snd_seq_open(snd_seq_t** handle, const char* name, int streams, int mode) {
  (void)name; (void)streams; (void)mode;
  /* Errors go back as negative errno values, the ALSA convention. On Linux a failed pipe() leaves
     the descriptors at -1, so the next open tries again. */
  if (standin.pipe_fds[0] < 0 && pipe(standin.pipe_fds) != 0) return -errno;
  *handle = &standin;
  return 0;
}

/* Keeps the pipe and the port counter, since another opener may still be polling the shared
   handle. */
int snd_seq_close(snd_seq_t* handle) { (void)handle; return 0; }
/* The same number that snd_seq_get_port_info() passes on; the two must stay equal. */
int snd_seq_client_id(snd_seq_t* handle) { (void)handle; return 128; }
int snd_seq_set_client_name(snd_seq_t* seq, const char* name) { (void)seq; (void)name; return 0; }

int snd_seq_create_simple_port(snd_seq_t* seq, const char* name, unsigned int caps, unsigned int type) {
  (void)name; (void)caps; (void)type;
  /* Ports are numbered 0, 1, 2 and so on; deleting one does not free its number. */
  return seq->next_port++;
}

int snd_seq_delete_simple_port(snd_seq_t* seq, int port) { (void)seq; (void)port; return 0; }
/* Every queue gets the number 0. */
int snd_seq_alloc_queue(snd_seq_t* handle) { (void)handle; return 0; }
int snd_seq_free_queue(snd_seq_t* handle, int q) { (void)handle; (void)q; return 0; }

int snd_seq_control_queue(snd_seq_t* seq, int q, int type, int value, snd_seq_event_t* ev) {
  (void)seq; (void)q; (void)type; (void)value; (void)ev;
  return 0;
}

int snd_seq_drain_output(snd_seq_t* handle) { (void)handle; return 0; }
int snd_seq_drop_input(snd_seq_t* handle) { (void)handle; return 0; }
int snd_seq_drop_output(snd_seq_t* handle) { (void)handle; return 0; }

/* Answers at once, as a non-blocking sequencer does with an empty input. The event pointer is
   cleared so the caller holds no stale one. */
int snd_seq_event_input(snd_seq_t* handle, snd_seq_event_t** ev) {
  (void)handle;
  *ev = NULL;
  return -EAGAIN;
}

int snd_seq_event_input_pending(snd_seq_t* seq, int fetch_sequencer) { (void)seq; (void)fetch_sequencer; return 0; }
int snd_seq_event_output(snd_seq_t* handle, snd_seq_event_t* ev) { (void)handle; (void)ev; return 0; }
int snd_seq_event_output_direct(snd_seq_t* handle, snd_seq_event_t* ev) { (void)handle; (void)ev; return 0; }
int snd_seq_free_event(snd_seq_event_t* ev) { (void)ev; return 0; }

int snd_seq_get_any_client_info(snd_seq_t* handle, int client, snd_seq_client_info_t* info) {
  (void)handle;
  /* The struct is opaque, so its size has to come from the library. Clearing goes first, or it
     would wipe the id set below, which the caller expects back. */
  memset(info, 0, snd_seq_client_info_sizeof());
  snd_seq_client_info_set_client(info, client);
  return 0;
}

int snd_seq_get_any_port_info(snd_seq_t* handle, int client, int port, snd_seq_port_info_t* info) {
  (void)handle;
  memset(info, 0, snd_seq_port_info_sizeof());
  snd_seq_port_info_set_client(info, client);
  snd_seq_port_info_set_port(info, port);
  return 0;
}

/* The handle's own client is 128, so this is the general query with that id filled in. */
int snd_seq_get_port_info(snd_seq_t* handle, int port, snd_seq_port_info_t* info) {
  return snd_seq_get_any_port_info(handle, 128, port, info);
}

int snd_seq_get_queue_status(snd_seq_t* handle, int q, snd_seq_queue_status_t* status) {
  (void)handle; (void)q;
  memset(status, 0, snd_seq_queue_status_sizeof());
  return 0;
}

int snd_seq_get_queue_tempo(snd_seq_t* handle, int q, snd_seq_queue_tempo_t* tempo) {
  (void)handle; (void)q;
  /* Each field reads 0, whatever snd_seq_set_queue_tempo() was given, as that call stores nothing. */
  memset(tempo, 0, snd_seq_queue_tempo_sizeof());
  return 0;
}

/* Must agree with the one entry that snd_seq_poll_descriptors() fills. */
int snd_seq_poll_descriptors_count(snd_seq_t* handle, short events) { (void)handle; (void)events; return 1; }

int snd_seq_poll_descriptors(snd_seq_t* handle, struct pollfd* pfds, unsigned int space, short events) {
  /* With no room nothing is written, and the result 0 says so. */
  if (space < 1) return 0;
  pfds[0].fd = handle->pipe_fds[0];
  pfds[0].events = events;
  pfds[0].revents = 0;
  return 1;
}

/* No other clients and no subscribers to list. */
int snd_seq_query_next_client(snd_seq_t* handle, snd_seq_client_info_t* info) { (void)handle; (void)info; return -ENOENT; }
/* A negative result ends the caller's listing loop on its first step. */
int snd_seq_query_next_port(snd_seq_t* handle, snd_seq_port_info_t* info) { (void)handle; (void)info; return -ENOENT; }
int snd_seq_query_port_subscribers(snd_seq_t* seq, snd_seq_query_subscribe_t* subs) { (void)seq; (void)subs; return -ENOENT; }

int snd_seq_remove_events(snd_seq_t* handle, snd_seq_remove_events_t* info) { (void)handle; (void)info; return 0; }
int snd_seq_set_port_info(snd_seq_t* handle, int port, snd_seq_port_info_t* info) { (void)handle; (void)port; (void)info; return 0; }
int snd_seq_set_queue_tempo(snd_seq_t* handle, int q, snd_seq_queue_tempo_t* tempo) { (void)handle; (void)q; (void)tempo; return 0; }
int snd_seq_set_queue_timer(snd_seq_t* handle, int q, snd_seq_queue_timer_t* timer) { (void)handle; (void)q; (void)timer; return 0; }
int snd_seq_subscribe_port(snd_seq_t* handle, snd_seq_port_subscribe_t* sub) { (void)handle; (void)sub; return 0; }
int snd_seq_unsubscribe_port(snd_seq_t* handle, snd_seq_port_subscribe_t* sub) { (void)handle; (void)sub; return 0; }
