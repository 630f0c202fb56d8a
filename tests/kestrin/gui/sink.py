"""A local SMTP sink on a loopback address: records every message and every sign-in."""
import email
import email.policy

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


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


class Sink:
    """With tls_context the sink offers STARTTLS and takes neither AUTH nor mail before it;
    with implicit_tls as well, it speaks TLS from the first byte (SMTPS) instead. Without
    offers_auth it is a relay that offers no sign-in at all."""

    def __init__(self, host, account, password, tls_context=None, implicit_tls=False, offers_auth=True):
        self.host = host
        self.account = account.encode()
        self.password = password.encode()
        self.implicit_tls = implicit_tls
        self.messages = []
        self.sign_ins = []
        self.in_tls = []  # for each sign-in and message: whether it came inside TLS
        self.ehlos = []  # for each EHLO: whether it came inside TLS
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
