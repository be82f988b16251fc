#include <utility>  // before Asio: its coroutine support needs it under g++ 12

#include "HttpServer.h"

#include "Database.h"
#include "LimitLog.h"
#include "MemoryReturn.h"
#include "PasswordQueue.h"

#include <sys/socket.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Quillmark::Server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
// Each connection's handlers run in order on a strand of its own. Its socket, stream and timer
// are of the strand's own type: those of any executor would allocate a copy of it for every wait.
using Strand = asio::strand<asio::io_context::executor_type>;
using Socket = asio::basic_stream_socket<tcp, Strand>;
using Stream = beast::basic_stream<tcp, Strand>;
using Timer = asio::basic_waitable_timer<Clock, asio::wait_traits<Clock>, Strand>;

namespace {

// A connection may wait this long for its next request; once the request's first byte has come its
// headers must be complete within `headerTimeoutSeconds`, and its body within kBodyTimeout.
constexpr auto kIdleTimeout = std::chrono::seconds(60);
constexpr auto kBodyTimeout = std::chrono::seconds(60);
constexpr auto kWriteTimeout = std::chrono::seconds(30);
// After answering a request it refuses, how long and how much of the rest the server reads before closing.
constexpr auto kLingerTimeout = std::chrono::seconds(2);
constexpr size_t kLingerBytes = 16u << 20;
// Memory is given back once this many connections have closed since the peak (and half are gone).
constexpr int kStormConnections = 1000;

Request Convert(const http::request<http::string_body>& in, const std::string& remote, bool trustForwardedFor) {
  Request out;
  out.method = std::string(in.method_string());
  const std::string_view target(in.target().data(), in.target().size());
  auto q = target.find('?');
  std::string_view path = target.substr(0, q);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  out.path = std::string(path);
  if (q != std::string_view::npos) out.query = std::string(target.substr(q + 1));
  for (const auto& field : in) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers.emplace(std::move(name), std::string(field.value()));
  }
  out.body = in.body();
  out.remoteAddress = remote;
  if (trustForwardedFor) {
    // The proxy appends the address it saw; earlier entries come from the client and are not trusted.
    const std::string forwarded = out.Header("x-forwarded-for");
    std::string last = forwarded.substr(forwarded.rfind(',') == std::string::npos ? 0 : forwarded.rfind(',') + 1);
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    if (!last.empty()) out.remoteAddress = last;
  }
  return out;
}

// The request's transfer codings, in order, over all its Transfer-Encoding fields.
std::vector<std::string> TransferCodings(const http::request_header<>& header) {
  std::vector<std::string> codings;
  for (auto [field, end] = header.equal_range(http::field::transfer_encoding); field != end; ++field)
    for (auto coding : http::token_list(field->value())) {
      std::string lower(coding);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      codings.push_back(std::move(lower));
    }
  return codings;
}

// The status that refuses the request's framing, or 0. A body is read only when chunked is its
// last transfer coding; any other body length cannot be known, and reading none would take the
// body for a second request (behind a proxy that framed it otherwise, a smuggled one).
int RefusedFraming(const http::request_header<>& header) {
  const std::vector<std::string> codings = TransferCodings(header);
  if (codings.empty()) return 0;
  if (codings.back() != "chunked") return 400;
  return codings.size() == 1 ? 0 : 501;  // chunked after a coding the server does not decode
}

}  // namespace

struct HttpServer::Impl {
  const Config& config;
  const Api& api;
  Hub& hub;
  AccessLog& log;

  // The books of open connections and held polls come before the io_context: when a stop outlasts
  // its grace, the io_context destroys what it still holds, and each connection and held poll it
  // frees takes itself off these books.
  std::atomic<int> sessions{0};
  // Open connections per client address; not counted behind a proxy, where every connection
  // comes from the proxy.
  std::mutex addressMutex;
  std::map<std::string, int> perAddress;
  // The held polls of each account, oldest first, with what ends each at once. A vector: an
  // account holds a handful, and a deque's first block alone would cost more than the poll.
  std::mutex heldMutex;
  std::map<std::string, std::vector<std::pair<std::uint64_t, std::function<void()>>>> held;
  std::uint64_t nextHeld = 0;
  // Connections waiting for their next request, closed at once by a stop.
  std::mutex idleMutex;
  std::map<std::uint64_t, std::function<void()>> idle;
  std::uint64_t nextIdle = 0;

  asio::io_context ioc;
  asio::thread_pool workers;
  PasswordQueue passwords;
  // Connections are accepted on a thread of their own. The reactor keeps the state of every
  // descriptor it ever registered for reuse, and the thread that accepts allocates it: on a
  // thread that allocates little else the states lie together, so that what a storm of
  // connections freed around them can be given back.
  asio::io_context accepting{1};
  tcp::acceptor acceptor;
  asio::signal_set signals;
  std::atomic<bool> stopping{false};
  LimitLog limits;
  MemoryReturn memory{kStormConnections};

  Impl(const Config& c, const Api& a, Hub& h, AccessLog& l)
      : config(c),
        api(a),
        hub(h),
        log(l),
        ioc(c.ioThreads),
        workers(static_cast<size_t>(c.workers)),
        passwords(c.passwordThreads, c.passwordQueue),
        acceptor(accepting),
        signals(ioc) {}

  // A connection: its socket, inside a stream (Beast's reads and writes, with their time-outs)
  // except while it holds a poll, and what outlives each request on it (the bytes read ahead of
  // the next request). Counted open for as long as it lives.
  struct Connection {
    Connection(Impl& i, Socket s, std::string address)
        : impl(i),
          stream(std::in_place, std::move(s)),
          held(stream->get_executor()),
          remote(std::move(address)),
          buffer(impl.config.maxHeaderBytes + 4096) {
      impl.memory.Opened(++impl.sessions);
    }
    ~Connection() {
      --impl.sessions;
      impl.ReleaseAddress(remote);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Impl& impl;
    std::optional<Stream> stream;
    Socket held;  // the socket while a poll is held: it is only watched, and the stream's three
                  // timers would cost more than the rest of the poll
    const std::string remote;
    beast::flat_buffer buffer;

    // The socket, in the stream or held.
    Socket& Current() { return stream ? stream->socket() : held; }
    void Lighten() {
      held = stream->release_socket();
      stream.reset();
    }
    void Restore() { stream.emplace(std::move(held)); }
  };

  // What the reply and the access log need of a request.
  struct Answering {
    std::string method, path;
    unsigned version = 11;
    bool keepAlive = false;
    Clock::time_point started;

    double Milliseconds() const { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); }
  };

  struct Outgoing {
    Answering request;
    Response response;
  };

  // Runs `f` on `pool` and resumes on the caller's executor. `f` is held by reference (the
  // caller's frame outlives the wait): g++ 12 mishandles coroutine lambdas that own non-trivial
  // captures.
  template <class F>
  asio::awaitable<std::invoke_result_t<const F&>> On(asio::thread_pool& pool, const F& f) {
    const F* fp = &f;
    co_return co_await asio::co_spawn(
        pool, [fp]() -> asio::awaitable<std::invoke_result_t<const F&>> { co_return (*fp)(); }, asio::use_awaitable);
  }

  // The handler's reply: an answer, or a poll to hold. A coroutine of its own, so that neither its
  // frame nor the request is kept once the reply is known.
  asio::awaitable<Reply> Answer(std::unique_ptr<Request> request) {
    const Request* in = request.get();
    const auto handle = [this, in] { return api.Handle(*in); };
    Reply reply = co_await On(workers, handle);
    if (auto* hashing = std::get_if<Hashing>(&reply))
      co_return co_await Hash(std::move(*hashing), request->remoteAddress);
    co_return reply;
  }

  // What answers a request whose handling failed: a database busy through every retry is 503,
  // anything else 500. The log names the route, never request values.
  static Response Failure(const std::string& path, const std::exception& e) {
    if (dynamic_cast<const TransientError*>(&e)) {
      std::cerr << "quillmark-server: /" << path << " busy: " << e.what() << "\n";
      return BusyReply();
    }
    std::cerr << "quillmark-server: /" << path << " failed: " << e.what() << "\n";
    return TextReply(500, R"({"error":"Server error"})", "application/json");
  }

  // Runs password work in the line of the client's address, then what follows it on the handler
  // threads, and resumes here with its answer. The password thread posts its outcome to this
  // coroutine's strand and goes on hashing.
  asio::awaitable<Response> Hash(Hashing work, const std::string& address) {
    auto executor = co_await asio::this_coro::executor;
    struct Outcome {
      std::atomic<bool> done{false};
      Hashing::Then then;
    };
    auto outcome = std::make_shared<Outcome>();
    auto timer = std::make_shared<asio::steady_timer>(executor, asio::steady_timer::time_point::max());
    auto finish = [outcome, timer, executor](Hashing::Then then) {
      outcome->then = std::move(then);
      outcome->done.store(true);
      asio::post(executor, [timer] { timer->cancel(); });
    };
    auto run = std::make_shared<std::function<Hashing::Then()>>(std::move(work.run));
    if (passwords.Submit(address, {[run, finish] { finish((*run)()); },
                                   [busy = std::move(work.busy), finish] { finish(Hashing::Answer(busy)); }}))
      limits.Reached("password hashing queue full (passwordThreads, passwordQueue)");
    // The wake-up is posted to this coroutine's strand, so it cannot come before the wait starts.
    while (!outcome->done.load()) {
      boost::system::error_code ec;
      co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    co_return co_await On(workers, outcome->then);
  }

  // Counts a new held poll of `owner`; beyond the cap the account's oldest one is answered now.
  std::uint64_t AddHeld(const std::string& owner, std::function<void()> end) {
    std::function<void()> oldest;
    std::uint64_t id;
    {
      std::lock_guard lock(heldMutex);
      auto& polls = held[owner];
      if (static_cast<int>(polls.size()) >= config.maxPollsPerAccount) {
        oldest = std::move(polls.front().second);
        polls.erase(polls.begin());
      }
      id = ++nextHeld;
      polls.emplace_back(id, std::move(end));
    }
    if (oldest) {
      limits.Reached("held polls of one account (maxPollsPerAccount)");
      oldest();
    }
    return id;
  }

  void RemoveHeld(const std::string& owner, std::uint64_t id) {
    std::lock_guard lock(heldMutex);
    auto it = held.find(owner);
    if (it == held.end()) return;
    auto& polls = it->second;
    for (auto p = polls.begin(); p != polls.end(); ++p)
      if (p->first == id) {
        polls.erase(p);
        break;
      }
    if (polls.empty()) held.erase(it);
  }

  // A held long-poll. The session that read it has ended, since a suspended session would keep
  // every coroutine frame of its stack and a server holds tens of thousands: until the poll is
  // answered, its connection is this one object (the socket, a timer, the hold and what the reply
  // needs), kept alive by what is pending on it (its timer, its check on the workers, its peer
  // watch). When the answer is ready a session starts again on the connection and writes it.
  // The poll subscribes before its first check, so a commit between a check and the wait still
  // wakes it. It ends early when the account holds too many (answered with the time-out answer)
  // or when the client closes the connection (not answered: nobody is left to read it, and the
  // descriptor is freed at once). Its state is touched on the connection's strand only.
  struct HeldPoll : std::enable_shared_from_this<HeldPoll> {
    HeldPoll(Impl& i, std::shared_ptr<Connection> c, Hold h, Answering a)
        : impl(i),
          connection(std::move(c)),
          timer(connection->Current().get_executor()),
          hold(std::move(h)),
          request(std::move(a)),
          deadline(Clock::now() + hold.limit) {}
    // Destroyed unanswered only with the io_context, by a stop that outlasted its grace.
    ~HeldPoll() {
      if (!finished) Leave();
    }
    HeldPoll(const HeldPoll&) = delete;
    HeldPoll& operator=(const HeldPoll&) = delete;

    Impl& impl;
    std::shared_ptr<Connection> connection;
    Timer timer;
    Hold hold;  // its topics are the hub's
    Answering request;
    const Clock::time_point deadline;
    Hub::Id hubId = 0;
    std::uint64_t heldId = 0;
    bool woken = true;  // a check is due; the first runs at once
    bool ended = false, gone = false, waiting = false, finished = false;

    void Begin() {
      connection->Lighten();
      const std::weak_ptr<HeldPoll> weak = weak_from_this();
      hubId = impl.hub.Subscribe(std::move(hold.topics), [weak] { Post(weak, &HeldPoll::Woken); });
      heldId = impl.AddHeld(hold.owner, [weak] { Post(weak, &HeldPoll::Ended); });
      WatchPeer();
      Next();
    }

    // Runs `step` on the connection's strand, from any thread, unless the poll has gone.
    static void Post(const std::weak_ptr<HeldPoll>& weak, void (HeldPoll::*step)()) {
      if (auto poll = weak.lock()) asio::post(poll->timer.get_executor(), [poll, step] { (*poll.*step)(); });
    }

    void Woken() {
      woken = true;
      Interrupt();
    }
    void Ended() {
      ended = true;
      Interrupt();
    }
    // A wait on the timer ends at once; a check or expiry under way decides when it returns.
    void Interrupt() {
      if (waiting) timer.cancel();
    }

    // What the hold does after its start, a check, or a wait.
    void Next() {
      if (gone) return Finish(std::nullopt);
      if (impl.stopping || ended || Clock::now() >= deadline) return Off(&Hold::expire, &HeldPoll::Expired);
      if (std::exchange(woken, false)) return Off(&Hold::check, &HeldPoll::Checked);
      waiting = true;
      timer.expires_at(deadline);
      timer.async_wait([self = shared_from_this()](const boost::system::error_code&) {
        self->waiting = false;
        if (!self->finished) self->Next();
      });
    }

    void Checked(std::optional<Response> answer) {
      if (answer && !gone) return Finish(std::move(answer));
      Next();
    }
    void Expired(Response answer) { Finish(gone ? std::nullopt : std::optional(std::move(answer))); }

    // Runs one of the hold's callbacks on the workers, then `then` on the strand with its answer,
    // or with the answer to its failure.
    template <class Result>
    void Off(std::function<Result()> Hold::*work, void (HeldPoll::*then)(Result)) {
      asio::post(impl.workers, [self = shared_from_this(), work, then] {
        Result answer;
        try {
          answer = (self->hold.*work)();
        } catch (const std::exception& e) {
          answer = Failure(self->request.path, e);
        }
        asio::post(self->timer.get_executor(),
                   [self, then, answer = std::move(answer)]() mutable { (*self.*then)(std::move(answer)); });
      });
    }

    // Readable during a hold means the client closed (or sent a pipelined request, which is read
    // after this reply); a wake-up with nothing to read waits again.
    void WatchPeer() {
      connection->held.async_wait(
          tcp::socket::wait_read, [self = shared_from_this()](const boost::system::error_code& ec) {
            if (ec || self->finished) return;
            char c;
            const ssize_t n = ::recv(self->connection->held.native_handle(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) return;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return self->WatchPeer();
            self->gone = true;
            self->Interrupt();
          });
    }

    // Answers the poll on a new session of its connection; nothing means the client went away,
    // and the connection closes with this object.
    void Finish(std::optional<Response> answer) {
      finished = true;
      Leave();
      boost::system::error_code ignored;
      connection->held.cancel(ignored);  // the peer watch
      if (!answer) {
        impl.log.Write({connection->remote, request.method, request.path, 499, request.Milliseconds(), 0});
        return;
      }
      connection->Restore();
      const auto executor = timer.get_executor();
      asio::co_spawn(executor, impl.Session(std::move(connection), Outgoing{std::move(request), std::move(*answer)}),
                     asio::detached);
    }

    // Off the hub and the account's count.
    void Leave() {
      impl.hub.Unsubscribe(hubId);
      impl.RemoveHeld(hold.owner, heldId);
    }
  };

  std::uint64_t MarkIdle(std::function<void()> close) {
    std::lock_guard lock(idleMutex);
    idle.emplace(++nextIdle, std::move(close));
    return nextIdle;
  }

  void MarkBusy(std::uint64_t id) {
    std::lock_guard lock(idleMutex);
    idle.erase(id);
  }

  void CloseIdle() {
    std::lock_guard lock(idleMutex);
    for (auto& [_, close] : idle) close();
    idle.clear();
  }

  bool AdmitAddress(const std::string& address) {
    if (config.trustForwardedFor) return true;
    std::lock_guard lock(addressMutex);
    int& n = perAddress[address];
    if (n >= config.maxConnectionsPerAddress) return false;
    ++n;
    return true;
  }

  void ReleaseAddress(const std::string& address) {
    if (config.trustForwardedFor) return;
    std::lock_guard lock(addressMutex);
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
  }

  // Closing with the rest of a refused request unread would reset the connection, and the client,
  // still sending, could lose the answer: stop sending, then read what is left for a while. A
  // coroutine of its own, so that its scratch space is not part of every session's frame (held
  // polls keep their session's frame).
  static asio::awaitable<void> Linger(Stream& stream) {
    boost::system::error_code ec;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    std::vector<char> scratch(16 * 1024);
    size_t drained = 0;
    stream.expires_after(kLingerTimeout);
    while (drained < kLingerBytes) {
      drained += co_await stream.async_read_some(asio::buffer(scratch), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
    }
  }

  // A request read off a connection, with what its reply needs of it.
  struct Incoming {
    std::unique_ptr<Request> request;
    unsigned version = 11;
    bool keepAlive = false;
  };

  // Waits for the connection's next request and reads it; nothing when the connection is to
  // close (closed by the client, timed out, or malformed, which is answered first). The parser
  // lives only here, so a held poll keeps none.
  asio::awaitable<std::unique_ptr<Incoming>> ReadRequest(Stream& stream, std::weak_ptr<Connection> weak,
                                                         beast::flat_buffer& buffer, const std::string& remote) {
    const auto executor = stream.get_executor();
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(config.maxHeaderBytes));
    parser.body_limit(config.maxBodyBytes);
    stream.expires_after(kIdleTimeout);
    boost::system::error_code ec;
    const auto idleId = MarkIdle([weak, executor] {
      asio::post(executor, [weak] {
        if (auto s = weak.lock(); s && s->stream) s->stream->cancel();
      });
    });
    if (stopping) {
      MarkBusy(idleId);
      co_return nullptr;
    }
    // Waiting for the next request (idle), then its headers against their own short time-out,
    // so that a client trickling header lines cannot hold the connection for long.
    if (buffer.size() == 0) {
      const size_t n =
          co_await stream.async_read_some(buffer.prepare(1024), asio::redirect_error(asio::use_awaitable, ec));
      buffer.commit(n);
    }
    MarkBusy(idleId);
    int refused = 0;  // a status that answers the request before closing
    if (!ec) {
      stream.expires_after(std::chrono::seconds(config.headerTimeoutSeconds));
      co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
      if (ec == beast::error::timeout) limits.Reached("request headers too slow (headerTimeoutSeconds)");
    }
    if (!ec) refused = RefusedFraming(parser.get());
    if (!ec && !refused) {
      stream.expires_after(kBodyTimeout);
      co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    }
    if (ec || refused) {
      // A malformed or oversized request is answered before closing; a closed one is not.
      if (ec && ec != http::error::end_of_stream && ec != asio::error::eof && ec != beast::error::timeout &&
          ec != asio::error::connection_reset && ec != asio::error::operation_aborted)
        refused = ec == http::error::body_limit ? 413 : ec == http::error::header_limit ? 431 : 400;
      if (refused) {
        const int status = refused;
        http::response<http::string_body> res{static_cast<http::status>(status), 11};
        res.set(http::field::content_type, "application/json");
        res.set(http::field::connection, "close");
        res.body() = status == 413   ? R"({"error":"Request too large"})"
                     : status == 431 ? R"({"error":"Request headers too large"})"
                     : status == 501 ? R"({"error":"Transfer coding not supported"})"
                                     : R"({"error":"Malformed request"})";
        res.prepare_payload();
        stream.expires_after(kWriteTimeout);
        boost::system::error_code wec;
        co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, wec));
        log.Write({remote, "-", "-", status, 0, res.body().size()});
        if (!wec) co_await Linger(stream);
      }
      co_return nullptr;
    }
    auto& in = parser.get();
    co_return std::make_unique<Incoming>(Incoming{
        std::make_unique<Request>(Convert(in, remote, config.trustForwardedFor)), in.version(), in.keep_alive()});
  }

  // Writes the reply; false when the connection failed.
  asio::awaitable<bool> WriteReply(Stream& stream, Response response, unsigned version, bool again) {
    http::response<http::string_body> res{static_cast<http::status>(response.status), version};
    res.set(http::field::server, "quillmark-server");
    res.set(http::field::content_type, response.contentType);
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(again);
    res.body() = std::move(response.body);
    res.prepare_payload();
    stream.expires_after(kWriteTimeout);
    boost::system::error_code ec;
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    co_return !ec;
  }

  // Writes the reply and logs it; true when the connection goes on to its next request.
  asio::awaitable<bool> Send(Connection& connection, Outgoing out) {
    const Answering& request = out.request;
    const bool again = request.keepAlive && !stopping;
    const int status = out.response.status;
    const size_t bytes = out.response.body.size();
    std::string refusal = std::move(out.response.refusal);
    const bool written = co_await WriteReply(*connection.stream, std::move(out.response), request.version, again);
    log.Write(
        {connection.remote, request.method, request.path, status, request.Milliseconds(), bytes, std::move(refusal)});
    const bool next = written && again;
    co_return next;
  }

  // One connection's requests, one after the other, starting with the reply to a poll it held
  // when there is one. A held poll ends the session, and its reply starts the next.
  asio::awaitable<void> Session(std::shared_ptr<Connection> connection, std::optional<Outgoing> first) {
    const std::weak_ptr<Connection> weak = connection;
    bool open = !first || co_await Send(*connection, std::move(*first));
    while (open && !stopping) {
      std::unique_ptr<Incoming> incoming =
          co_await ReadRequest(*connection->stream, weak, connection->buffer, connection->remote);
      if (!incoming) break;
      // Nothing pipelined behind the request: the read buffer is not kept through a hold.
      if (connection->buffer.size() == 0) connection->buffer.shrink_to_fit();
      Outgoing out{
          {incoming->request->method, incoming->request->path, incoming->version, incoming->keepAlive, Clock::now()},
          {}};
      std::unique_ptr<Request> request = std::move(incoming->request);
      incoming.reset();
      try {
        Reply reply = co_await Answer(std::move(request));
        if (auto* hold = std::get_if<Hold>(&reply)) {
          std::make_shared<HeldPoll>(*this, connection, std::move(*hold), std::move(out.request))->Begin();
          co_return;
        }
        out.response = std::move(std::get<Response>(reply));
      } catch (const std::exception& e) {
        out.response = Failure(out.request.path, e);
      }
      open = co_await Send(*connection, std::move(out));
    }
    boost::system::error_code ignored;
    connection->Current().shutdown(tcp::socket::shutdown_send, ignored);
  }

  asio::awaitable<void> Accept() {
    while (!stopping) {
      boost::system::error_code ec;
      Socket socket =
          co_await acceptor.async_accept(asio::make_strand(ioc), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        if (stopping || ec == asio::error::operation_aborted) break;
        if (ec == asio::error::no_descriptors || ec.value() == ENFILE)
          limits.Reached("out of file descriptors (raise LimitNOFILE)");
        // Out of descriptors and the like: pause rather than spin.
        asio::steady_timer pause(accepting, std::chrono::milliseconds(50));
        co_await pause.async_wait(asio::use_awaitable);
        continue;
      }
      const auto executor = socket.get_executor();
      asio::post(executor, [this, socket = std::move(socket)]() mutable { Admit(std::move(socket)); });
    }
  }

  // Starts serving an accepted connection, on its own strand, unless its address has too many.
  void Admit(Socket socket) {
    boost::system::error_code addressError;
    auto endpoint = socket.remote_endpoint(addressError);
    std::string remote = addressError ? "unknown" : endpoint.address().to_string();
    if (!AdmitAddress(remote)) {
      limits.Reached("connections from one address (maxConnectionsPerAddress)");
      boost::system::error_code ignored;
      socket.close(ignored);
      return;
    }
    const auto executor = socket.get_executor();
    asio::co_spawn(executor,
                   Session(std::make_shared<Connection>(*this, std::move(socket), std::move(remote)), std::nullopt),
                   asio::detached);
  }

  void BeginStop() {
    if (stopping.exchange(true)) return;
    asio::post(accepting, [this] {
      boost::system::error_code ignored;
      acceptor.close(ignored);
    });
    asio::post(ioc, [this] {
      boost::system::error_code ignored;
      signals.cancel(ignored);
    });
    hub.PublishAll();
    CloseIdle();
  }
};

HttpServer::HttpServer(const Config& config, const Api& api, Hub& hub, AccessLog& log)
    : m_impl(std::make_unique<Impl>(config, api, hub, log)) {}

HttpServer::~HttpServer() { m_impl->workers.join(); }

unsigned short HttpServer::Listen() {
  auto& acceptor = m_impl->acceptor;
  const tcp::endpoint endpoint(asio::ip::make_address(m_impl->config.bind),
                               static_cast<unsigned short>(m_impl->config.port));
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  // Instances sharing the port take turns at its connections, spread by the kernel.
  if (m_impl->config.reusePort)
    acceptor.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  return acceptor.local_endpoint().port();
}

void HttpServer::Run(bool signals) {
  Impl& impl = *m_impl;
  if (signals) {
    impl.signals.add(SIGTERM);
    impl.signals.add(SIGINT);
    impl.signals.async_wait([&impl](const boost::system::error_code& ec, int) {
      if (!ec) impl.BeginStop();
    });
  }
  asio::co_spawn(impl.accepting, impl.Accept(), asio::detached);
  std::thread accepter([&impl] { impl.accepting.run(); });
  // A watchdog ends the run once stopping and every connection has closed, or the grace is over.
  std::thread watchdog([&impl] {
    // Meanwhile, once a second, memory a storm of connections left behind is given back.
    for (int tick = 1; !impl.stopping; ++tick) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (tick % 50 == 0) impl.memory.Check(impl.sessions);
    }
    const auto until = Clock::now() + std::chrono::seconds(impl.config.shutdownGraceSeconds);
    while (impl.sessions > 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    impl.ioc.stop();
  });
  std::vector<std::thread> threads;
  for (int i = 1; i < impl.config.ioThreads; ++i) threads.emplace_back([&impl] { impl.ioc.run(); });
  impl.ioc.run();
  for (auto& t : threads) t.join();
  impl.stopping = true;
  impl.accepting.stop();
  accepter.join();
  watchdog.join();
}

void HttpServer::Stop() { m_impl->BeginStop(); }

}  // namespace Quillmark::Server
