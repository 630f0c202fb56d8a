"""A local SMTP sink on a loopback address: records every message and every sign-in; and a
server that stops answering at a chosen step."""
import asyncio
import email
import email.policy
import socket
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult


class _SlowSMTP(SMTP):
    """Says every reply, the greeting included, only after `delay` seconds."""

    def __init__(self, *args, delay, **kwargs):
        super().__init__(*args, **kwargs)
        self._delay = delay

    async def push(self, status):
        await asyncio.sleep(self._delay)
        await super().push(status)


class _Controller(Controller):
    """Listens on a port the system picks as it binds: a port found free first and bound
    later could be taken in between by another test's connection."""

    async def _bind(self):
        server = await self.loop.create_server(self._factory_invoker, host=self.hostname, port=0,
                                               ssl=self.ssl_context)
        self.port = server.sockets[0].getsockname()[1]
        return server

    def _create_server(self):
        return self._bind()

    def factory(self):
        if self.delay:
            return _SlowSMTP(self.handler, delay=self.delay, **self.SMTP_kwargs)
        return super().factory()


class Sink:
    """With tls_context the sink offers STARTTLS and takes neither AUTH nor mail before it;
    with implicit_tls as well, it speaks TLS from the first byte (SMTPS) instead. Without
    offers_auth it is a relay that offers no sign-in at all. With delay, each reply comes
    that many seconds late."""

    def __init__(self, host, account, password, tls_context=None, implicit_tls=False, offers_auth=True, delay=0):
        self.host = host
        self.account = account.encode()
        self.password = password.encode()
        self.implicit_tls = implicit_tls
        self.messages = []
        self.sign_ins = []
        self.in_tls = []  # for each sign-in and message: whether it came inside TLS
        self.ehlos = []  # for each EHLO: whether it came inside TLS
        self.quits = 0
        if implicit_tls:
            # The whole connection is TLS; the server knows no STARTTLS then, and would
            # refuse AUTH for want of one.
            tls = dict(ssl_context=tls_context)
        else:
            tls = dict(tls_context=tls_context, require_starttls=True) if tls_context else {}
        if not offers_auth:
            # The server offers every mechanism it knows unless told otherwise.
            tls["auth_exclude_mechanism"] = ["LOGIN", "PLAIN"]
        self.controller = _Controller(self, hostname=host, port=0, authenticator=self.authenticate,
                                      auth_require_tls=tls_context is not None and not implicit_tls, **tls)
        self.controller.delay = delay

    @property
    def port(self):
        """The port it listens on, once started."""
        return self.controller.port

    def __enter__(self):
        self.controller.start()
        return self

    def __exit__(self, *_):
        self.controller.stop()

    def _in_tls(self, session):
        # The server notes TLS in the session only when STARTTLS began it.
        return self.implicit_tls or session.ssl is not None

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        self.sign_ins.append((mechanism, auth_data.login, auth_data.password))
        self.in_tls.append(self._in_tls(session))
        return AuthResult(success=auth_data.login == self.account and auth_data.password == self.password)

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.ehlos.append(self._in_tls(session))
        session.host_name = hostname  # with this hook the server leaves that to the handler
        return responses

    async def handle_DATA(self, server, session, envelope):
        self.in_tls.append(self._in_tls(session))
        self.messages.append((envelope, email.message_from_bytes(envelope.content, policy=email.policy.default)))
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        self.quits += 1
        return "221 Bye"


class StallingServer:
    """An SMTP server on a loopback address that answers at once, except at one step, where
    it stops answering for good: "greeting" (it never greets) or a command ("RCPT"). It goes
    on reading, and keeps every line each connection sent, so a test sees whether the client
    said QUIT before it hung up."""

    REPLIES = {"EHLO": "250-stall\r\n250 AUTH PLAIN\r\n", "HELO": "250 stall\r\n",
               "AUTH": "235 2.7.0 Authentication successful\r\n", "MAIL": "250 2.1.0 Ok\r\n",
               "RCPT": "250 2.1.5 Ok\r\n", "RSET": "250 Ok\r\n", "NOOP": "250 Ok\r\n",
               "QUIT": "221 Bye\r\n"}

    def __init__(self, host, stall_at):
        self.stall_at = stall_at
        self.sessions = []  # the lines of each connection, in order
        self.quit_to_hangup = []  # seconds from a QUIT to the client hanging up, per connection
        self._listener = socket.create_server((host, 0))
        self.port = self._listener.getsockname()[1]
        self._threads = []

    def __enter__(self):
        threading.Thread(target=self._accept, daemon=True).start()
        return self

    def __exit__(self, *_):
        self._listener.close()

    def _accept(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            lines = []
            self.sessions.append(lines)
            thread = threading.Thread(target=self._serve, args=(connection, lines), daemon=True)
            thread.start()
            self._threads.append(thread)

    def _serve(self, connection, lines):
        quit_at = self._converse(connection, lines)
        if quit_at is not None:
            self.quit_to_hangup.append(time.monotonic() - quit_at)

    def _converse(self, connection, lines):
        """Serves one connection until the client hangs up; returns when QUIT came (monotonic seconds) or None."""
        quit_at = None
        stalled = self.stall_at == "greeting"
        with connection:
            if not stalled:
                connection.sendall(b"220 stall ESMTP\r\n")
            pending, in_data, signing_in = b"", False, False
            while True:
                try:
                    chunk = connection.recv(65536)
                except OSError:
                    return quit_at
                if not chunk:
                    return quit_at
                pending += chunk
                while b"\r\n" in pending:
                    line, pending = pending.split(b"\r\n", 1)
                    text = line.decode("latin-1")
                    if in_data:
                        if text == ".":
                            in_data = False
                            if not stalled:
                                connection.sendall(b"250 2.0.0 queued\r\n")
                        continue
                    verb = text.split(" ", 1)[0].split(":", 1)[0].upper()
                    # The sign-in's credentials are not kept (a failure message prints the lines).
                    lines.append(" ".join(text.split(" ")[:2]) if verb == "AUTH" else text)
                    if verb == "QUIT" and quit_at is None:
                        quit_at = time.monotonic()
                    if stalled:
                        continue
                    if signing_in:
                        # The credentials after "334": any are taken.
                        signing_in = False
                        connection.sendall(self.REPLIES["AUTH"].encode())
                        lines[-1] = "(credentials)"
                        continue
                    if verb == "AUTH" and len(text.split(" ")) == 2:
                        signing_in = True
                        connection.sendall(b"334 \r\n")
                        continue
                    if verb == self.stall_at:
                        stalled = True
                    elif verb == "DATA":
                        in_data = True
                        connection.sendall(b"354 go ahead\r\n")
                    else:
                        connection.sendall(self.REPLIES.get(verb, "502 5.5.2 Error\r\n").encode())

    def wait_closed(self, timeout):
        """Waits until every connection has ended."""
        for thread in list(self._threads):
            thread.join(timeout)
