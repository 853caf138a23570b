/* The benchmark's yardsticks: as little as a relay can do, bytes moved inside the kernel.
 *
 *   splice_relay socks              a SOCKS5 server (no authentication, CONNECT), the fast upstream
 *   splice_relay connect <socks>    an HTTP CONNECT proxy carried through the SOCKS5 server on
 *                                   127.0.0.1:<socks>, the floor relay to compare a proxy with
 *
 * Both listen on 127.0.0.1 at a free port and print "PORT <n>". A thread per connection for the
 * handshake and one more per direction, each moving bytes with splice(2) through its own pipe
 * until its side ends, then passing the end on. No checks beyond what the benchmark needs.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#define STACK_SIZE (64 * 1024)
#define PIPE_CHUNK (1 << 20)

static int socks_port; /* connect mode: the upstream */

struct tunnel {
    int a, b;
    atomic_int open; /* directions still running */
};

static void finish(struct tunnel *t)
{
    if (atomic_fetch_sub(&t->open, 1) == 1) {
        close(t->a);
        close(t->b);
        free(t);
    }
}

/* The pipe is made once the first bytes are there: an idle tunnel holds no descriptors but its
 * two sockets, as in the listener. */
static void pump(int from, int to)
{
    int p[2];
    struct pollfd readable = {.fd = from, .events = POLLIN};
    while (poll(&readable, 1, -1) < 0)
        ;
    if (pipe2(p, O_CLOEXEC) == 0) {
        fcntl(p[1], F_SETPIPE_SZ, PIPE_CHUNK);
        for (;;) {
            ssize_t n = splice(from, NULL, p[1], NULL, PIPE_CHUNK, SPLICE_F_MOVE);
            if (n <= 0)
                break;
            while (n > 0) {
                ssize_t m = splice(p[0], NULL, to, NULL, (size_t)n, SPLICE_F_MOVE);
                if (m <= 0)
                    goto done;
                n -= m;
            }
        }
    done:
        close(p[0]);
        close(p[1]);
    }
    shutdown(to, SHUT_WR);
}

static void *back(void *arg)
{
    struct tunnel *t = arg;
    pump(t->b, t->a);
    finish(t);
    return NULL;
}

static void spawn(void *(*run)(void *), void *arg)
{
    pthread_attr_t attr;
    pthread_t thread;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, STACK_SIZE);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (pthread_create(&thread, &attr, run, arg) != 0)
        abort();
    pthread_attr_destroy(&attr);
}

/* Both directions of a connected pair, this thread taking a -> b. */
static void relay(int a, int b)
{
    struct tunnel *t = malloc(sizeof *t);
    t->a = a;
    t->b = b;
    atomic_init(&t->open, 2);
    spawn(back, t);
    pump(a, b);
    finish(t);
}

static int read_full(int fd, void *buffer, size_t size)
{
    for (size_t got = 0; got < size;) {
        ssize_t n = read(fd, (char *)buffer + got, size - got);
        if (n <= 0)
            return -1;
        got += (size_t)n;
    }
    return 0;
}

static int dial(const char *host, const char *port)
{
    struct addrinfo hints = {.ai_socktype = SOCK_STREAM}, *found;
    if (getaddrinfo(host, port, &hints, &found) != 0)
        return -1;
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

static void *drop(int client, int upstream)
{
    if (upstream >= 0)
        close(upstream);
    close(client);
    return NULL;
}

static void *serve_socks(void *arg)
{
    int client = (int)(long)arg, upstream = -1;
    unsigned char head[262], reply[10] = {5, 5, 0, 1};
    char host[256], port[8];
    if (read_full(client, head, 2) || read_full(client, head + 2, head[1]) || write(client, "\x05\x00", 2) != 2
        || read_full(client, head, 4))
        goto fail;
    if (head[3] == 3) {
        if (read_full(client, head, 1) || read_full(client, host, head[0]))
            goto fail;
        host[head[0]] = 0;
    } else if (head[3] == 1) {
        if (read_full(client, head, 4))
            goto fail;
        snprintf(host, sizeof host, "%u.%u.%u.%u", head[0], head[1], head[2], head[3]);
    } else {
        goto fail;
    }
    if (read_full(client, head, 2))
        goto fail;
    snprintf(port, sizeof port, "%u", head[0] << 8 | head[1]);
    upstream = dial(host, port);
    reply[1] = upstream < 0 ? 5 : 0;
    if (write(client, reply, sizeof reply) != sizeof reply || upstream < 0)
        goto fail;
    relay(client, upstream);
    return NULL;
fail:
    return drop(client, upstream);
}

static void *serve_connect(void *arg)
{
    int client = (int)(long)arg, upstream = -1;
    char request[8192], port[8];
    size_t got = 0;
    char *end = NULL;
    while (!end) {
        ssize_t n = read(client, request + got, sizeof request - 1 - got);
        if (n <= 0)
            goto fail;
        got += (size_t)n;
        request[got] = 0;
        end = strstr(request, "\r\n\r\n");
    }
    char *host = request + 8, *colon = strchr(host, ' ');
    if (strncmp(request, "CONNECT ", 8) != 0 || !colon)
        goto fail;
    *colon = 0;
    colon = strrchr(host, ':');
    if (!colon)
        goto fail;
    *colon = 0;
    size_t length = strlen(host);
    unsigned target = (unsigned)atoi(colon + 1);
    unsigned char message[262 + 7] = {5, 1, 0, 3, (unsigned char)length};
    memcpy(message + 5, host, length);
    message[5 + length] = (unsigned char)(target >> 8);
    message[6 + length] = (unsigned char)target;
    snprintf(port, sizeof port, "%d", socks_port);
    unsigned char answer[10];
    upstream = dial("127.0.0.1", port);
    if (upstream < 0 || write(upstream, "\x05\x01\x00", 3) != 3 || read_full(upstream, answer, 2)
        || write(upstream, message, 7 + length) != (ssize_t)(7 + length) || read_full(upstream, answer, 10) || answer[1] != 0)
        goto fail;
    static const char established[] = "HTTP/1.1 200 Connection Established\r\n\r\n";
    size_t extra = got - (size_t)(end + 4 - request);
    if (write(client, established, sizeof established - 1) != sizeof established - 1
        || (extra && write(upstream, end + 4, extra) != (ssize_t)extra))
        goto fail;
    relay(client, upstream);
    return NULL;
fail:
    return drop(client, upstream);
}

int main(int argc, char **argv)
{
    if (argc < 2 || (strcmp(argv[1], "connect") == 0 && argc < 3)) {
        fprintf(stderr, "usage: %s socks | connect <socks port>\n", argv[0]);
        return 2;
    }
    void *(*serve)(void *) = serve_socks;
    if (strcmp(argv[1], "connect") == 0) {
        serve = serve_connect;
        socks_port = atoi(argv[2]);
    }
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), on = 1;
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
    socklen_t size = sizeof address;
    setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(server, (struct sockaddr *)&address, sizeof address) || listen(server, 4096)
        || getsockname(server, (struct sockaddr *)&address, &size)) {
        perror("listen");
        return 1;
    }
    printf("PORT %d\n", ntohs(address.sin_port));
    fflush(stdout);
    for (;;) {
        int client = accept4(server, NULL, NULL, SOCK_CLOEXEC);
        if (client >= 0)
            spawn(serve, (void *)(long)client);
    }
}
