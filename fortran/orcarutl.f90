! orcarutl: explicit interfaces of every USRUTL_ routine, for user models
! written in Fortran 90 or later.
!
!     use orcarutl
!
! Every integer is integer(8), every real real(8), every character
! argument character(*). A call with another kind (a default integer
! where integer(8) is wanted, as in a model compiled without
! -fdefault-integer-8) fails to compile, and the compiler's message shows
! the call. The module does not depend on -fdefault-integer-8 itself.
! Use it in place of usrutl.fi (not both in one scope).
!
! The routines are the library's own external names (gfortran's: the
! name in lower case with a trailing underscore), so a model using the
! module links exactly as one using usrutl.fi.
module orcarutl
  implicit none
  private
  public :: usrutl_numints, usrutl_getint, usrutl_setint
  public :: usrutl_numreals, usrutl_getreal, usrutl_setreal
  public :: usrutl_numsubs, usrutl_getsub
  public :: usrutl_htochar, usrutl_chartoh
  public :: usrutl_numstr, usrutl_gethstr, usrutl_getcstr
  public :: usrutl_sethstr, usrutl_setcstr
  public :: usrutl_symsiz, usrutl_getexcel
  public :: usrutl_setconfig, usrutl_delconfig
  public :: usrutl_getvar
  public :: usrutl_get_real_param, usrutl_get_int_param
  public :: usrutl_get_char_param, usrutl_get_hchar_param
  public :: usrutl_set_real_param, usrutl_set_int_param
  public :: usrutl_set_char_param, usrutl_set_hchar_param

  interface
    ! Indexed access to the block's integer, real and subroutine arrays.
    subroutine usrutl_numints(count)
      integer(8), intent(out) :: count
    end subroutine
    subroutine usrutl_getint(index, value)
      integer(8), intent(in) :: index
      integer(8), intent(inout) :: value
    end subroutine
    subroutine usrutl_setint(index, value)
      integer(8), intent(in) :: index, value
    end subroutine
    subroutine usrutl_numreals(count)
      integer(8), intent(out) :: count
    end subroutine
    subroutine usrutl_getreal(index, value)
      integer(8), intent(in) :: index
      real(8), intent(inout) :: value
    end subroutine
    subroutine usrutl_setreal(index, value)
      integer(8), intent(in) :: index
      real(8), intent(in) :: value
    end subroutine
    subroutine usrutl_numsubs(count)
      integer(8), intent(out) :: count
    end subroutine
    subroutine usrutl_getsub(index, entry)
      integer(8), intent(in) :: index
      integer(8), intent(out) :: entry
    end subroutine

    ! Hollerith strings: words last..first (1-based) to text, and back.
    subroutine usrutl_htochar(words, last, first, text)
      integer(8), intent(in) :: words(*)
      integer(8), intent(in) :: last, first
      character(len=*), intent(inout) :: text
    end subroutine
    subroutine usrutl_chartoh(text, words, nwords)
      character(len=*), intent(in) :: text
      integer(8), intent(inout) :: words(*)
      integer(8), intent(in) :: nwords
    end subroutine

    ! String parameters.
    subroutine usrutl_numstr(count)
      integer(8), intent(out) :: count
    end subroutine
    subroutine usrutl_gethstr(index, words, word_limit, length)
      integer(8), intent(in) :: index, word_limit
      integer(8), intent(inout) :: words(*)
      integer(8), intent(out) :: length
    end subroutine
    subroutine usrutl_getcstr(index, text, char_limit, length)
      integer(8), intent(in) :: index, char_limit
      character(len=*), intent(inout) :: text
      integer(8), intent(out) :: length
    end subroutine
    subroutine usrutl_sethstr(index, words, length)
      integer(8), intent(in) :: index, length
      integer(8), intent(in) :: words(*)
    end subroutine
    subroutine usrutl_setcstr(index, text, length)
      integer(8), intent(in) :: index, length
      character(len=*), intent(in) :: text
    end subroutine

    ! Host queries.
    integer(8) function usrutl_symsiz(block, code)
      integer(8), intent(in) :: block, code
    end function
    subroutine usrutl_getexcel(words, length)
      integer(8), intent(inout) :: words(*)
      integer(8), intent(out) :: length
    end subroutine

    ! Configuration registration. func holds the configuration
    ! function's entry address: LOC(f) (a gfortran extension), or, in
    ! standard Fortran 2018, TRANSFER(C_FUNLOC(f), func).
    integer(8) function usrutl_setconfig(table, block, func, version, &
                                         int_values, real_values)
      integer(8), intent(in) :: table, block, func, version
      integer(8), intent(in) :: int_values(*)
      real(8), intent(in) :: real_values(*)
    end function
    integer(8) function usrutl_delconfig(table)
      integer(8), intent(in) :: table
    end function

    ! Named access. Each answers 0, or the host's missing-value sentinel.
    integer(8) function usrutl_getvar(name, element)
      character(len=*), intent(in) :: name
      integer(8), intent(in) :: element
    end function
    integer(8) function usrutl_get_real_param(name, element, value)
      character(len=*), intent(in) :: name
      integer(8), intent(in) :: element
      real(8), intent(inout) :: value
    end function
    integer(8) function usrutl_get_int_param(name, element, value)
      character(len=*), intent(in) :: name
      integer(8), intent(in) :: element
      integer(8), intent(inout) :: value
    end function
    integer(8) function usrutl_get_char_param(name, element, text, length)
      character(len=*), intent(in) :: name
      integer(8), intent(in) :: element
      character(len=*), intent(inout) :: text
      integer(8), intent(inout) :: length
    end function
    integer(8) function usrutl_get_hchar_param(name, element, words, &
                                               word_limit, length)
      character(len=*), intent(in) :: name
      integer(8), intent(in) :: element, word_limit
      integer(8), intent(inout) :: words(*)
      integer(8), intent(inout) :: length
    end function
    integer(8) function usrutl_set_real_param(name, element, value)
      character(len=*), intent(in) :: name
      integer(8), intent(in) :: element
      real(8), intent(in) :: value
    end function
    integer(8) function usrutl_set_int_param(name, element, value)
      character(len=*), intent(in) :: name
      integer(8), intent(in) :: element, value
    end function
    integer(8) function usrutl_set_char_param(name, element, text)
      character(len=*), intent(in) :: name, text
      integer(8), intent(in) :: element
    end function
    integer(8) function usrutl_set_hchar_param(name, element, words, length)
      character(len=*), intent(in) :: name
      integer(8), intent(in) :: element, length
      integer(8), intent(in) :: words(*)
    end function
  end interface
end module orcarutl
