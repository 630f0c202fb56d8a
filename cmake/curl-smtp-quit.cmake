# Patches libcurl's lib/smtp.c (run in its source folder by ExternalProject's patch step):
# libcurl says QUIT only when a session ended well, and hangs up without it after any
# failure; a server's administrator then reads "lost connection after RCPT" as a network
# fault. With this change it also says QUIT after a failure once the server has greeted,
# unless TLS was being set up (nothing can be said then) or the message itself was being
# sent (QUIT would become part of it). After a failure it waits for QUIT's answer only
# while the reply that was due and the whole session are still within their time limits:
# a server whose reply timed out has stopped answering, and waiting the reply limit once
# more for its "221" (libcurl's own behaviour) doubled the time before the user was told.
# Written as a replacement of the exact text, so that a libcurl whose code differs stops
# the build instead of going unpatched.
set(file lib/smtp.c)
file(READ ${file} text)
set(before [=[
  if(!dead_connection && conn->bits.protoconnstart) {
    if(!smtp_perform_quit(data, conn))
      (void)smtp_block_statemach(data, conn, TRUE); /* ignore errors on QUIT */
  }
]=])
set(after [=[
  if(conn->bits.protoconnstart && smtpc->state != SMTP_SERVERGREET &&
     smtpc->state != SMTP_UPGRADETLS &&
     (!dead_connection || smtpc->state != SMTP_STOP)) {
    /* a server that let a reply or the whole session time out is told QUIT
       but not waited for: it has stopped answering */
    bool wait_for_reply = !dead_connection &&
                          Curl_pp_state_timeout(data, &smtpc->pp, FALSE) > 0;
    if(!smtp_perform_quit(data, conn) && wait_for_reply)
      (void)smtp_block_statemach(data, conn, TRUE); /* ignore errors on QUIT */
  }
]=])
string(FIND "${text}" "${after}" done)
if(done GREATER -1)
  return()
endif()
string(FIND "${text}" "${before}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "curl-smtp-quit.cmake: ${file} does not hold the code this patch replaces")
endif()
string(REPLACE "${before}" "${after}" text "${text}")
file(WRITE ${file} "${text}")
